/*
 * Qt dialog for the signature print options, acting as a view over the shared PrintOptionForm.
 * Widget signals go to the form's handlers through runGuarded, and the form's changed callback
 * calls show_state to copy the form's fields back into the widgets. PrintPreviewPage draws the
 * page, margins and logo from the form's preview sizes, and passes pointer moves in twips to
 * picPage_MouseMove. The updating_ flag stops the widget changes made by show_state from being
 * sent back to the form.
 */
#include "reports/ui/print_option_dialog.h"

#include "platform/command_guard.h"
#include "platform/dialog_fit.h"
#include "platform/file_dialogs.h"
#include "reports/print_settings.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

namespace ktv
{

namespace
{
    const char* const kSliderNames[]
        = { "sldTopMargin", "sldBottomMargin", "sldLeftMargin", "sldRightMargin" };
    const char* const kLabelNames[] = { "lblTopMarginValue", "lblBottomMarginValue",
        "lblLeftMarginValue", "lblRightMarginValue" };
    const char* const kSliderCaptions[] = { "Top", "Bottom", "Left", "Right" };

    QString q(const std::string& s)
    {
        return QString::fromStdString(s);
    }
} // namespace

PrintPreviewPage::PrintPreviewPage(PrintOptionForm& form, QWidget* parent)
    : QWidget(parent)
    , form_(form)
{
    setObjectName(QStringLiteral("picPage"));
    setMouseTracking(true);
    setAutoFillBackground(false);
}

double PrintPreviewPage::unitsPerPixel() const
{
    // Twips per screen pixel, at 1440 twips per inch.
    return 1440.0 / logicalDpiX();
}

void PrintPreviewPage::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // k turns the form's twips into pixels.
    const double k = 1 / unitsPerPixel();
    const double W = form_.previewWidth * k, H = form_.previewHeight * k;
    const PrintOptionForm::PreviewLines l = form_.previewLines();
    const double xL = l.left * k, xR = l.right * k, yT = l.top * k, yB = l.bottom * k;
    p.fillRect(rect(), Qt::white);
    // Pen width 0 draws one-pixel lines at any scale.
    QPen dotted(Qt::black, 0, Qt::DotLine);
    QPen solid(Qt::black, 0, Qt::SolidLine);
    // Margin bands.
    p.setPen(dotted);
    p.setBrush(QBrush(Qt::black, Qt::BDiagPattern));
    // Four hatched bands: the left band to the bottom margin line, the full-width top band, the
    // right band at full height and the full-width bottom band.
    p.drawRect(QRectF(QPointF(0, 0), QPointF(xL, yB)));
    p.drawRect(QRectF(QPointF(0, 0), QPointF(W, yT)));
    p.drawRect(QRectF(QPointF(xR, 0), QPointF(W, H)));
    p.drawRect(QRectF(QPointF(0, yB), QPointF(W, H)));
    p.setBrush(Qt::NoBrush);
    // Margin lines: solid between the crossing lines, dotted out to the edges.
    const auto vertical = [&](double x) {
        p.setPen(solid);
        p.drawLine(QPointF(x, yT), QPointF(x, yB));
        p.setPen(dotted);
        p.drawLine(QPointF(x, yT), QPointF(x, 0));
        p.drawLine(QPointF(x, yB), QPointF(x, H));
    };
    const auto horizontal = [&](double y) {
        p.setPen(solid);
        p.drawLine(QPointF(xL, y), QPointF(xR, y));
        p.setPen(dotted);
        p.drawLine(QPointF(xL, y), QPointF(0, y));
        p.drawLine(QPointF(xR, y), QPointF(W, y));
    };
    vertical(xL);
    vertical(xR);
    horizontal(yT);
    horizontal(yB);
    // The logo, its right edge on the right margin and its bottom on the bottom margin.
    if (form_.logoLoaded) {
        // The image is read from the file on every paint.
        const QImage logo(q(form_.logoPath));
        const double w = kPreviewLogoWidth * k, h = kPreviewLogoHeight * k;
        p.drawImage(QRectF(xR - w, yB - h, w, h), logo);
    }
}

void PrintPreviewPage::pointerAt(QMouseEvent* event)
{
    const double u = unitsPerPixel();
    // Passes 1 while the left button is held, else 0.
    const int button = event->buttons() & Qt::LeftButton ? 1 : 0;
    form_.picPage_MouseMove(button, event->position().x() * u, event->position().y() * u);
    // The pointer value the form sets picks the horizontal, vertical or arrow cursor.
    setCursor(form_.pointer == 9 ? Qt::SizeHorCursor
            : form_.pointer == 7 ? Qt::SizeVerCursor
                                 : Qt::ArrowCursor);
}

void PrintPreviewPage::mouseMoveEvent(QMouseEvent* event)
{
    pointerAt(event);
}

void PrintPreviewPage::mousePressEvent(QMouseEvent* event)
{
    pointerAt(event);
}

PrintOptionDialog::PrintOptionDialog(ComponentRows* rows, QWidget* parent)
    : QDialog(parent)
    , form_(printOptionForm())
{
    setObjectName(QStringLiteral("frmKTV_PrintOption"));
    setWindowTitle(QStringLiteral("Signature Print Options"));
    setModal(true);
    build();
    // Set before Form_Load, so any change the load signals is already shown.
    form_.changed = [this] { show_state(); };
    // Loads only the first time. A dialog opened again shows the state already loaded.
    if (!form_.loaded)
        form_.Form_Load(rows);
    show_state();
    fitDialogToContents(*this);
}

PrintOptionDialog::~PrintOptionDialog()
{
    // Stops the form from calling show_state on a dialog that no longer exists.
    form_.changed = nullptr;
}

void PrintOptionDialog::build()
{
    auto* grid = new QGridLayout(this);

    auto* printerBox = new QGroupBox(QStringLiteral("Available Printer Devices"), this);
    printers_ = new QComboBox(printerBox);
    printers_->setObjectName(QStringLiteral("cboAvailablePrintersList"));
    (new QVBoxLayout(printerBox))->addWidget(printers_);
    grid->addWidget(printerBox, 0, 0, 1, 2);

    auto* paperBox = new QGroupBox(QStringLiteral("Paper Size"), this);
    paper_ = new QComboBox(paperBox);
    paper_->setObjectName(QStringLiteral("cboPaperSize"));
    paper_->addItems({ QStringLiteral("Letter"), QStringLiteral("A4") });
    (new QVBoxLayout(paperBox))->addWidget(paper_);
    grid->addWidget(paperBox, 1, 0);

    const auto options = [this](const QString& title, const QString& name,
                             const QStringList& captions, QButtonGroup*& group) {
        auto* box = new QGroupBox(title, this);
        auto* layout = new QVBoxLayout(box);
        group = new QButtonGroup(box);
        for (int i = 0; i < captions.size(); ++i) {
            auto* b = new QRadioButton(captions[i], box);
            // A name holding "%1" gets the button index, and an empty name falls back to the
            // caption. The index is also the button's id, which the form's click handlers receive.
            b->setObjectName(name.contains(QLatin1Char('%')) ? name.arg(i) : captions[i]);
            group->addButton(b, i);
            layout->addWidget(b);
        }
        return box;
    };
    grid->addWidget(options(QStringLiteral("Orientation"), QStringLiteral("optPrintOrientation%1"),
                        { QStringLiteral("Portrait"), QStringLiteral("Landscape") }, orientation_),
        2, 0);
    grid->addWidget(options(QStringLiteral("No. Of Signatures Per Page"),
                        QStringLiteral("optPrintSignatures%1"),
                        { QStringLiteral("10"), QStringLiteral("20"), QStringLiteral("30"),
                            QStringLiteral("40") },
                        perPage_),
        3, 0);
    QGroupBox* typesBox = options(QStringLiteral("Signatures To Print"), QString(),
        { QStringLiteral("Selected Components' Signatures"),
            QStringLiteral("All Components with Passed Signatures"),
            QStringLiteral("All Components with Failed Signatures"),
            QStringLiteral("All Signatures") },
        types_);
    const char* const typeNames[] = { "optSelectedSignatures", "optPassedSignatures",
        "optFailedSignatures", "optAllSignatures" };
    // The type buttons are named after they are made, because the group was built with an empty
    // name and got the captions as names.
    for (int i = 0; i < 4; ++i)
        types_->button(i)->setObjectName(QString::fromLatin1(typeNames[i]));
    grid->addWidget(typesBox, 4, 0, 1, 2);

    auto* copiesBox = new QGroupBox(QStringLiteral("No. of Copies"), this);
    auto* copiesLayout = new QHBoxLayout(copiesBox);
    copiesText_ = new QLineEdit(copiesBox);
    copiesText_->setObjectName(QStringLiteral("txtNumOfCopies"));
    copiesUpDown_ = new QSpinBox(copiesBox);
    copiesUpDown_->setObjectName(QStringLiteral("updNumOfCopies"));
    copiesUpDown_->setRange(1, 999);
    copiesUpDown_->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    copiesLayout->addWidget(copiesText_);
    copiesLayout->addWidget(copiesUpDown_);
    grid->addWidget(copiesBox, 5, 0);

    auto* logoBox = new QGroupBox(QStringLiteral("Logo Image"), this);
    auto* logoLayout = new QHBoxLayout(logoBox);
    logo_ = new QLineEdit(logoBox);
    logo_->setObjectName(QStringLiteral("txtLogoPath"));
    auto* browse = new QPushButton(QStringLiteral("Browse..."), logoBox);
    browse->setObjectName(QStringLiteral("cmdBrowseLogo"));
    logoLayout->addWidget(logo_);
    logoLayout->addWidget(browse);
    grid->addWidget(logoBox, 5, 1);

    auto* marginBox = new QGroupBox(QStringLiteral("Margins"), this);
    auto* marginGrid = new QGridLayout(marginBox);
    for (int s = 0; s < 4; ++s) {
        sliders_[s] = new QSlider(Qt::Horizontal, marginBox);
        sliders_[s]->setObjectName(QString::fromLatin1(kSliderNames[s]));
        sliders_[s]->setMaximum(kMarginSliderMax);
        labels_[s] = new QLabel(QStringLiteral("0 mm"), marginBox);
        labels_[s]->setObjectName(QString::fromLatin1(kLabelNames[s]));
        marginGrid->addWidget(new QLabel(QString::fromLatin1(kSliderCaptions[s]), marginBox), s, 0);
        marginGrid->addWidget(sliders_[s], s, 1);
        marginGrid->addWidget(labels_[s], s, 2);
        connect(sliders_[s], &QSlider::valueChanged, this, [this, s](int v) {
            // Slider moves made by show_state are not sent back to the form.
            if (!updating_)
                runGuarded([this, s, v] { form_.setSlider(s, v); });
        });
    }
    auto* note = new QLabel(QString::fromLatin1(kMarginNote), marginBox);
    note->setObjectName(QStringLiteral("lblMarginMessage"));
    note->setWordWrap(true);
    marginGrid->addWidget(note, 4, 0, 1, 3);
    grid->addWidget(marginBox, 1, 1, 3, 1);

    preview_ = new PrintPreviewPage(form_, this);
    grid->addWidget(preview_, 0, 2, 6, 1, Qt::AlignCenter);

    auto* buttons = new QHBoxLayout;
    auto* defaults = new QPushButton(QStringLiteral("Default"), this);
    defaults->setObjectName(QStringLiteral("cmdDefault"));
    print_ = new QPushButton(QStringLiteral("Print"), this);
    print_->setObjectName(QStringLiteral("cmdPrint"));
    print_->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    buttons->addWidget(defaults);
    buttons->addStretch();
    buttons->addWidget(print_);
    buttons->addWidget(cancel);
    grid->addLayout(buttons, 6, 0, 1, 3);

    connect(printers_, &QComboBox::activated, this,
        [this](int i) { runGuarded([this, i] { form_.cboAvailablePrintersList_Click(i); }); });
    connect(paper_, &QComboBox::activated, this, [this](int i) {
        runGuarded([this, i] { form_.cboPaperSize_Click(paper_->itemText(i).toStdString()); });
    });
    connect(orientation_, &QButtonGroup::idClicked, this,
        [this](int i) { runGuarded([this, i] { form_.optPrintOrientation_Click(i); }); });
    connect(perPage_, &QButtonGroup::idClicked, this,
        [this](int i) { runGuarded([this, i] { form_.optPrintSignatures_Click(i); }); });
    connect(types_, &QButtonGroup::idClicked, this,
        [this](int i) { runGuarded([this, i] { form_.optType_Click(i); }); });
    connect(copiesUpDown_, &QSpinBox::valueChanged, this, [this](int v) {
        if (!updating_)
            runGuarded([this, v] { form_.updNumOfCopies_Change(v); });
    });
    connect(copiesText_, &QLineEdit::textEdited, this,
        [this](const QString& t) { form_.copiesText = t.toStdString(); });
    connect(logo_, &QLineEdit::textEdited, this, [this](const QString& t) {
        runGuarded([this, &t] { form_.txtLogoPath_Change(t.toStdString()); });
    });
    connect(browse, &QPushButton::clicked, this,
        [this] { runGuarded([this] { cmdBrowseLogo_Click(); }); });
    connect(defaults, &QPushButton::clicked, this,
        [this] { runGuarded([this] { form_.cmdDefault_Click(); }); });
    connect(print_, &QPushButton::clicked, this, [this] {
        runGuarded([this] {
            // The dialog closes only when the form accepts the print.
            if (form_.cmdPrint_Click())
                accept();
        });
    });
    connect(cancel, &QPushButton::clicked, this, [this] {
        runGuarded([this] {
            form_.cmdCancel_Click();
            reject();
        });
    });
}

void PrintOptionDialog::cmdBrowseLogo_Click()
{
    FileDialogOptions request;
    request.title = "Image Logo filepath";
    request.filter = "Images (*.gif;*.jpg;*.bmp)|*.gif;*.jpg;*.bmp";
    request.fileName = form_.logoPath;
    const std::string path = fileDialogs().open(request).value_or(std::string());
    // Taken before the choice, so the earlier logo can be put back if the form refuses the new
    // one. A cancelled file dialog gives an empty path.
    const std::string before = gPrintLogo;
    if (!form_.logoChosen(path))
        form_.txtLogoPath_Change(before);
    show_state();
}

void PrintOptionDialog::closeEvent(QCloseEvent* event)
{
    // Closing the window goes through the same cancel handler as the Cancel button.
    if (form_.loaded)
        form_.cmdCancel_Click();
    QDialog::closeEvent(event);
}

void PrintOptionDialog::show_state()
{
    updating_ = true;
    printers_->clear();
    for (const std::string& name : form_.printerItems)
        printers_->addItem(q(name));
    printers_->setCurrentIndex(form_.printerIndex);
    paper_->setCurrentIndex(form_.paperIndex);
    // A button id of -1 finds no button, so nothing is checked.
    if (QAbstractButton* b = orientation_->button(form_.orientationButton))
        b->setChecked(true);
    // Exclusivity is turned off when no count button is chosen, so all four can be unchecked. An
    // exclusive group would keep one button checked.
    perPage_->setExclusive(form_.signaturesButton >= 0);
    for (QAbstractButton* b : perPage_->buttons())
        b->setChecked(perPage_->id(b) == form_.signaturesButton);
    perPage_->setExclusive(true);
    if (QAbstractButton* b = types_->button(form_.typeButton))
        b->setChecked(true);
    copiesUpDown_->setValue(form_.copiesUpDown);
    // The text is set only when it differs from the form's text.
    if (copiesText_->text() != q(form_.copiesText))
        copiesText_->setText(q(form_.copiesText));
    if (logo_->text() != q(form_.logoPath))
        logo_->setText(q(form_.logoPath));
    for (int s = 0; s < 4; ++s) {
        // The minimum is set before the value, so the new value is not clamped by the old minimum.
        sliders_[s]->setMinimum(form_.sliderMin[s]);
        sliders_[s]->setValue(form_.slider[s]);
        labels_[s]->setText(q(form_.marginLabel[s]));
    }
    if (form_.focusSlider >= 0 && form_.focusSlider < 4)
        sliders_[form_.focusSlider]->setFocus();
    print_->setEnabled(form_.printEnabled);
    const double k = 1 / preview_->unitsPerPixel();
    // One extra pixel leaves room for the lines drawn at the full width and height.
    preview_->setFixedSize(qRound(form_.previewWidth * k) + 1, qRound(form_.previewHeight * k) + 1);
    preview_->update();
    updating_ = false;
}

} // namespace ktv
