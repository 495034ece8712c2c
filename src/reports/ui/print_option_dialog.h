// The window of the print set-up dialog frmKTV_PrintOption: it shows the process-wide dialog
// state (print_option_form.h) and forwards its controls' events to it.
#pragma once

#include "reports/ui/print_option_form.h"

#include <QDialog>
#include <QWidget>

#include <array>
#include <functional>

class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QSpinBox;

namespace ktv
{

// The preview picPage: the page at a seventh of its size with the margin lines, the margin bands
// and the logo picLogo; dragging a line moves its margin.
class PrintPreviewPage : public QWidget
{
    Q_OBJECT
public:
    explicit PrintPreviewPage(PrintOptionForm& form, QWidget* parent = nullptr);
    double unitsPerPixel() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void pointerAt(QMouseEvent* event);
    PrintOptionForm& form_;
};

class PrintOptionDialog : public QDialog
{
    Q_OBJECT
public:
    // Loads the dialog state when it is not loaded (the test list's rows for its check of a
    // selected component).
    explicit PrintOptionDialog(ComponentRows* rows, QWidget* parent = nullptr);
    ~PrintOptionDialog() override;

    void cmdBrowseLogo_Click();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void build();
    void show_state();

    PrintOptionForm& form_;
    bool updating_ = false;
    QComboBox* printers_ = nullptr;
    QComboBox* paper_ = nullptr;
    QButtonGroup* orientation_ = nullptr;
    QButtonGroup* perPage_ = nullptr;
    QButtonGroup* types_ = nullptr;
    QSpinBox* copiesUpDown_ = nullptr;
    QLineEdit* copiesText_ = nullptr;
    QLineEdit* logo_ = nullptr;
    std::array<QSlider*, 4> sliders_ {};
    std::array<QLabel*, 4> labels_ {};
    PrintPreviewPage* preview_ = nullptr;
    QPushButton* print_ = nullptr;
};

} // namespace ktv
