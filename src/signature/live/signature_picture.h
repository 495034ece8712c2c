// The picture box of the live views: one signature picture (a reference pair and a current pair
// of curves) drawn by the drawing engine, or the two bus waveforms with the bus test's marks.
#pragma once

#include "database/board_model.h"

#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace ktv
{

// Twips of a form as pixels of the widget's screen.
int twipsToPixels(const QWidget* widget, int twips);

class SignaturePicture : public QWidget
{
    Q_OBJECT
public:
    explicit SignaturePicture(QWidget* parent = nullptr);

    // Shows a signature picture.
    void setSignature(const SignatureCurve& referenceOC, const SignatureCurve& reference,
        const SignatureCurve& currentOC, const SignatureCurve& current);
    // Shows the two bus waveforms (256 points each) and, over them, vertical marks at drive codes.
    void setBusWaveforms(
        const std::array<std::uint8_t, 257>& first, const std::array<std::uint8_t, 257>& second);
    void setBusMarks(std::vector<int> codes);

    // What is shown, for tests.
    bool showsSignature() const { return mode_ == Mode::Signature; }
    const std::array<SignatureCurve, 4>& curves() const { return curves_; }
    const std::vector<int>& busMarks() const { return marks_; }

signals:
    void doubleClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    enum class Mode { Empty, Signature, Bus };
    Mode mode_ = Mode::Empty;
    std::array<SignatureCurve, 4> curves_ {};
    std::array<std::uint8_t, 257> first_ {};
    std::array<std::uint8_t, 257> second_ {};
    std::vector<int> marks_;
};

} // namespace ktv
