// The alternate-signature view: the alternates of one slot of one test point side by side, each
// drawn against the slot's current signature with the deviation between the two. Modal; the
// caller sets the test point and the slot before showing it. Controls of one kind (the five
// columns) share their name and carry their column in the property "index".
#pragma once

#include <QDialog>

#include <array>
#include <cstdint>
#include <string>

class QLabel;
class QLineEdit;

namespace ktv
{

class AlternateSignaturesView : public QDialog
{
    Q_OBJECT
public:
    explicit AlternateSignaturesView(QWidget* parent = nullptr);

    std::int32_t lng_AS_TestPointIndex = 0;
    std::int16_t int_AS_SignatureNo = 0;

    // Fills the window from the test point and slot; runs when the window is first shown.
    void AS_LoadSignatures();
    void AS_DisplayComponentPinInformation(const std::string& component, const std::string& pin);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void AS_DrawAlternate(std::int16_t range, std::int16_t frequency,
        const std::array<std::uint8_t, 505>& alternateOCCurves,
        const std::array<std::uint8_t, 505>& alternateCurves,
        const std::array<std::uint8_t, 101>& currentOC,
        const std::array<std::uint8_t, 101>& current);
    void AS_SetAlternateLabels(int alternate, const std::string& range,
        const std::string& frequency, const std::string& deviation);

    QLineEdit* txtComponent_ = nullptr;
    QLineEdit* txtPin_ = nullptr;
    std::array<QLabel*, 5> pictures_ {};
    std::array<QLabel*, 5> rangeLabels_ {};
    std::array<QLabel*, 5> frequencyLabels_ {};
    std::array<QLabel*, 5> deviationLabels_ {};
    bool loaded_ = false;
};

} // namespace ktv
