/*
 * Builds the modal configuration dialog over a WorkingSettings copy, w_. The constructor resets
 * w_, fills in defaults only when no configuration was loaded, and then loads it. It then builds
 * seven tabs and the adjustment tab. Each control is bound to a WorkingSettings member through a
 * member pointer. Its signal writes the member, and a filler pushed onto fillers_ at build time
 * shows the member in the control, so the fillers run only once, in fillTabs, after every tab
 * exists. Apply stores w_ into the globals and saves them, restoring the old globals when saving
 * fails. Cancel and the window's close both go through reject, which ends the adjustment first.
 * setSettingsChoosers can replace the colour and folder dialogs.
 */
#include "app/settings_dialog.h"

#include "app/prober_adjustment.h"
#include "database/board_model.h"
#include "database/settings.h"
#include "platform/compat/operator_messages.h"
#include "platform/guarded_handler.h"
#include "platform/interface_numbers.h"
#include "platform/qt_operator_messages.h"
#include "prober/prober.h"
#include "prober/prober_state.h"
#include "signature/hmx.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

namespace ktv
{

namespace
{

    SettingsChoosers& choosers()
    {
        // A function-local static. An empty member means the matching Qt dialog is used.
        static SettingsChoosers c;
        return c;
    }

    std::optional<QColor> chooseColourDialog(const QColor& current, QWidget* parent)
    {
        const QColor chosen = QColorDialog::getColor(current, parent);
        // QColorDialog gives an invalid colour when cancelled.
        if (!chosen.isValid())
            return std::nullopt;
        return chosen;
    }

    std::optional<QString> chooseFolderDialog(const QString& start, QWidget* parent)
    {
        const QString folder = QFileDialog::getExistingDirectory(
            parent, QStringLiteral("Select a directory"), start);
        // An empty folder means the operator cancelled.
        if (folder.isEmpty())
            return std::nullopt;
        return QDir::toNativeSeparators(folder);
    }

    QColor toQColor(std::int32_t value)
    {
        // Colours are stored with red in the low byte, then green, then blue. 0x0000FF is pure red
        // and 0xFF0000 is pure blue; bits above 23 are ignored.
        return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
    }

    std::int32_t fromQColor(const QColor& c)
    {
        // The inverse of toQColor; alpha is dropped.
        return c.red() | (c.green() << 8) | (c.blue() << 16);
    }

    QString qs(const std::string& s)
    {
        return QString::fromStdString(s);
    }

    // The character code of a key press as the fields see it: Backspace 8, Enter 13, the typed
    // character, 22 for a paste; -1 for keys that type nothing (arrows, Delete, Home ...).
    int typedKeyCode(const QKeyEvent* key)
    {
        if (key->key() == Qt::Key_Backspace)
            return 8;
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            return 13;
        // Paste is matched as a key sequence, so Ctrl+V reports 22 whatever text the event
        // carries.
        if (key->matches(QKeySequence::Paste))
            return 22;
        if (key->text().isEmpty())
            return -1;
        // Only the first character of the event's text counts.
        return key->text().at(0).unicode();
    }

    // Sees the key presses of one field first; `onKey` gives true to swallow the key.
    class KeyWatch : public QObject
    {
    public:
        KeyWatch(QObject* field, std::function<bool(int)> onKey)
            : QObject(field)
            , onKey_(std::move(onKey))
        {
            // The watcher is a child of the field, so it goes with the field and the filter with
            // it.
            field->installEventFilter(this);
        }

    protected:
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::KeyPress) {
                const int code = typedKeyCode(static_cast<QKeyEvent*>(event));
                // Keys with code -1 always reach the field. A true from onKey_ swallows the key
                // before the field sees it.
                if (code >= 0 && onKey_(code))
                    return true;
            }
            return QObject::eventFilter(watched, event);
        }

    private:
        std::function<bool(int)> onKey_;
    };

    QLabel* caption(const char* text, QWidget* parent)
    {
        return new QLabel(QString::fromLatin1(text), parent);
    }

    QGroupBox* frame(const char* text, QWidget* parent, const char* name = nullptr)
    {
        auto* box = new QGroupBox(QString::fromLatin1(text), parent);
        if (name)
            box->setObjectName(QString::fromLatin1(name));
        return box;
    }

    QComboBox* listBox(const char* name, const QStringList& items, QWidget* parent)
    {
        auto* box = new QComboBox(parent);
        box->setObjectName(QString::fromLatin1(name));
        // Editable with NoInsert lets setEditText show a value that is not in the list without
        // adding it. Typed text never reaches the settings, because only `activated` writes the
        // member.
        box->setEditable(true);
        box->setInsertPolicy(QComboBox::NoInsert);
        box->addItems(items);
        return box;
    }

    // Shows a text in a field without running its change handling.
    void showText(QLineEdit* field, const QString& text)
    {
        // Skipping equal text keeps the cursor where the operator is typing. The blocker keeps
        // setText from running the field's textChanged handler again.
        if (field->text() == text)
            return;
        const QSignalBlocker block(field);
        field->setText(text);
        field->setCursorPosition(static_cast<int>(text.size()));
    }

} // namespace

void setSettingsChoosers(SettingsChoosers c)
{
    // chooseColour and chooseFolder read choosers() at every click, so a replacement takes effect
    // at the next click, even in an open dialog.
    choosers() = std::move(c);
}

// The preview picSignature: the sample curves in the working colours.
class SignaturePreview : public QWidget
{
public:
    // Keeps a reference to the dialog's w_ and reads it on every paint. Colour changes therefore
    // need only update(), and the preview must not outlive the dialog.
    SignaturePreview(const WorkingSettings& w, QWidget* parent)
        : QWidget(parent)
        , w_(w)
    {
        setObjectName(QStringLiteral("picSignature"));
        setMinimumSize(256, 256);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), toQColor(w_.SignatureBackgroundColour));
        // Frame (0, -128) to (256, 128), y growing downwards.
        p.scale(width() / 256.0, height() / 256.0);
        p.translate(0, 128);
        p.setRenderHint(QPainter::Antialiasing);
        // Pen width 0 is a cosmetic pen: one pixel wide whatever the scale.
        p.setPen(QPen(toQColor(w_.SignatureAxisColour), 0));
        for (const PreviewLine& line : previewAxes())
            p.drawLine(QPointF(line.x1, line.y1), QPointF(line.x2, line.y2));
        auto curve = [&](std::int32_t colour, double shift) {
            p.setPen(QPen(toQColor(colour), 0));
            const auto points = previewCurve(w_.SampleCurves[0], w_.SampleCurves[1], shift);
            for (std::size_t i = 1; i < points.size(); ++i)
                p.drawLine(QPointF(points[i - 1].first, points[i - 1].second),
                    QPointF(points[i].first, points[i].second));
        };
        // The learnt curve is drawn with shift 0, and the current curve after it with shift 5, so
        // the current curve lies on top.
        curve(w_.SignatureLearntColour, 0);
        curve(w_.SignatureCurrentColour, 5);
    }

private:
    const WorkingSettings& w_;
};

SettingsDialog::SettingsDialog(QWidget* parent, CommandRegistry& registry)
    : QDialog(parent)
    , registry_(registry)
{
    setObjectName(QStringLiteral("frmBRConfiguration"));
    setWindowTitle(QStringLiteral("KTV Configuration"));
    setModal(true);

    // The order matters: reset, then defaults only when gCfgLoaded is 0, then load, so loaded
    // values replace the defaults.
    ResetWorkingSettings(w_);
    if (gCfgLoaded == 0)
        SetDefaultSettings(w_);
    LoadWorkingSettings(w_);

    auto* layout = new QVBoxLayout(this);
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("SSTabConfigurations"));
    layout->addWidget(tabs_);
    buildCameraTab();
    buildProberTab();
    buildColoursTab();
    buildTestingTab();
    buildFaultEntryTab();
    buildPromptsTab();
    buildPrintReportTab();
    // The adjustment tab is added last, since it expects to be the last tab of the strip.
    adjustment_ = new AdjustmentTab(tabs_, registry_, tabs_);
    tabs_->addTab(adjustment_, QStringLiteral("Adjustment"));
    // A joystick failure closes the dialog through reject, and reject also ends the adjustment.
    connect(adjustment_, &AdjustmentTab::joystickFailed, this, [this] { reject(); });
    connect(tabs_, &QTabWidget::currentChanged, this, guarded([this](int index) {
        // Any change of tab away from the adjustment page ends the adjustment. Changing to the
        // page does nothing until the operator enables it.
        if (index != tabs_->indexOf(adjustment_))
            adjustment_->leaveAdjustment();
    }));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* apply = new QPushButton(QStringLiteral("Apply"), this);
    apply->setObjectName(QStringLiteral("cmdApply"));
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    // With autoDefault off, Enter in a field does not press Apply or Cancel.
    apply->setAutoDefault(false);
    cancel->setAutoDefault(false);
    buttons->addWidget(apply);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(apply, &QPushButton::clicked, this, guarded([this] { cmdApply_Click(); }));
    connect(cancel, &QPushButton::clicked, this, guarded([this] { cmdCancel_Click(); }));

    // Filling comes last, once every filler has been pushed and the adjustment tab exists.
    fillTabs();
}

SettingsDialog::~SettingsDialog() = default;

// ------------------------------------------------------------------------------ controls

QLineEdit* SettingsDialog::wholeNumberField(
    const char* name, int width, std::int32_t WorkingSettings::*field, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    new KeyWatch(edit, [this](int code) {
        // Records the last key for the change handler. Returning false means the key is never
        // swallowed.
        w_.RejectedKey = rejectedKeyAfter(code);
        return false;
    });
    auto changed = [this, edit, width, field] {
        // wholeNumberFieldChange gets the text, the width and the last key, updates the member and
        // returns the text to show. The returned text is shown only when it differs, so the cursor
        // stays put.
        const std::string shown
            = wholeNumberFieldChange(edit->text().toStdString(), width, w_.RejectedKey, w_.*field);
        showText(edit, qs(shown));
    };
    connect(edit, &QLineEdit::textChanged, this, changed);
    fillers_.push_back([this, edit, field, changed] {
        // Shows the member and then runs the same change rule as typing, so a loaded value is held
        // to the same rule as a typed one.
        showText(edit, QString::number(w_.*field));
        changed();
    });
    return edit;
}

QLineEdit* SettingsDialog::boundedField(
    const char* name, int limit, std::int16_t WorkingSettings::*field, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    auto changed = [this, edit, limit, field] {
        // boundedFieldChange updates the member and returns the text. Unlike showText, this always
        // sets the text and moves the cursor to the end.
        const QString shown = qs(boundedFieldChange(edit->text().toStdString(), limit, w_.*field));
        const QSignalBlocker block(edit);
        edit->setText(shown);
        edit->setCursorPosition(static_cast<int>(shown.size()));
    };
    connect(edit, &QLineEdit::textChanged, this, changed);
    connect(edit, &QLineEdit::editingFinished, this,
        [this, edit, field] { showText(edit, QString::number(w_.*field)); });
    fillers_.push_back([this, edit, field, changed] {
        showText(edit, QString::number(w_.*field));
        changed();
    });
    return edit;
}

QCheckBox* SettingsDialog::checkBox(
    const char* name, const char* text, std::int16_t WorkingSettings::*field, QWidget* parent)
{
    auto* box = new QCheckBox(QString::fromLatin1(text), parent);
    box->setObjectName(QString::fromLatin1(name));
    // `clicked` fires only on the operator's clicks, not on setChecked, so filling does not reach
    // this handler.
    connect(box, &QCheckBox::clicked, this,
        [this, box, field] { w_.*field = box->isChecked() ? 1 : 0; });
    fillers_.push_back([this, box, field] {
        // 1 ticks and 0 clears the box; any other value leaves it as it is.
        if (w_.*field == 1 || w_.*field == 0) {
            box->setChecked(w_.*field == 1);
            w_.*field = box->isChecked() ? 1 : 0;
        }
    });
    return box;
}

void SettingsDialog::paintColourButton(QPushButton* button, std::int32_t colour)
{
    // The stored colour becomes a hex background: for example, 0x00FF00 becomes "#00ff00", green.
    button->setStyleSheet(
        QStringLiteral("background-color: %1;").arg(toQColor(colour).name(QColor::HexRgb)));
}

QPushButton* SettingsDialog::colourButton(
    const char* name, std::int32_t WorkingSettings::*field, QWidget* parent)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setFixedSize(48, 24);
    connect(button, &QPushButton::clicked, this,
        [this, button, field] { chooseColour(button, field); });
    fillers_.push_back([this, button, field] { paintColourButton(button, w_.*field); });
    return button;
}

void SettingsDialog::chooseColour(QPushButton* button, std::int32_t WorkingSettings::*field)
{
    // The chooser is picked at every click, so one set by setSettingsChoosers after construction
    // still applies.
    auto chooser = choosers().colour ? choosers().colour : chooseColourDialog;
    const std::optional<QColor> chosen = chooser(toQColor(w_.*field), this);
    if (!chosen)
        return; // cancelled: the colour stays as it was
    w_.*field = fromQColor(*chosen);
    paintColourButton(button, w_.*field);
    // The preview reads w_ directly, so a repaint is enough.
    preview_->update();
}

void SettingsDialog::chooseFolder(QLabel* label, std::string WorkingSettings::*field)
{
    auto chooser = choosers().folder ? choosers().folder : chooseFolderDialog;
    // An empty label starts the folder dialog in the home folder.
    const QString start = label->text().isEmpty() ? QDir::homePath() : label->text();
    const std::optional<QString> folder = chooser(start, this);
    if (!folder)
        return;
    // Stored in CP1252 and shown converted back from the stored value, so the label shows what was
    // kept.
    w_.*field = toCp1252(*folder);
    label->setText(fromCp1252(w_.*field));
}

// ------------------------------------------------------------------------------ the tabs

void SettingsDialog::buildCameraTab()
{
    auto* page = new QWidget(tabs_);
    page->setObjectName(QStringLiteral("tabCamVideo"));
    auto* layout = new QVBoxLayout(page);

    auto* camera = frame("Camera Settings", page);
    auto* cam = new QGridLayout(camera);
    // The camera lists offer only 0 and 1, but the filler shows any stored number.
    const QStringList indexes = { QStringLiteral("0"), QStringLiteral("1") };
    auto cameraList = [&](const char* name, const char* text, std::int32_t WorkingSettings::*field,
                          int row) {
        QComboBox* box = listBox(name, indexes, camera);
        cam->addWidget(caption(text, camera), row, 0);
        cam->addWidget(box, row, 1);
        connect(box, &QComboBox::activated, this,
            [this, box, field](int index) { w_.*field = box->itemText(index).toInt(); });
        fillers_.push_back([this, box, field] { box->setEditText(QString::number(w_.*field)); });
    };
    cameraList("cboBackCameraIndex", "Back Camera Index (Crosshair)",
        &WorkingSettings::BackCameraIndex, 0);
    cameraList("cboFrontCameraIndex", "Front Camera Index", &WorkingSettings::FrontCameraIndex, 1);
    layout->addWidget(camera);

    auto* align = frame("Auto Align Settings", page);
    auto* al = new QGridLayout(align);
    // Adds one row of caption, whole-number field and optional unit; `row` is the grid row.
    auto field = [&](const char* name, const char* text, const char* unit, int width,
                     std::int32_t WorkingSettings::*member, int row) {
        al->addWidget(caption(text, align), row, 0);
        al->addWidget(wholeNumberField(name, width, member, align), row, 1);
        if (unit)
            al->addWidget(caption(unit, align), row, 2);
    };
    field("txtOffsetOpenCVX", "Offset OpenCV X", nullptr, 4, &WorkingSettings::OffsetOpenCVX, 0);
    field("txtOffsetOpenCVY", "Offset OpenCV Y", nullptr, 4, &WorkingSettings::OffsetOpenCVY, 1);
    field("txtWaitBeforeTakeImage", "Wait Before Take Image", "ms", 4,
        &WorkingSettings::WaitBeforeTakeImage, 2);
    field("txtMaxDistanceX", "Max Distance X", nullptr, 3, &WorkingSettings::MaxDistanceX, 3);
    field("txtMaxDistanceY", "Max Distance Y", nullptr, 3, &WorkingSettings::MaxDistanceY, 4);
    field("txtImageWidth", "Image Width", nullptr, 3, &WorkingSettings::ImageWidth, 5);
    field("txtImageHeight", "Image Height", nullptr, 3, &WorkingSettings::ImageHeight, 6);
    auto* path = new QLabel(align);
    path->setObjectName(QStringLiteral("lblPahToAutoAlignImages"));
    path->setTextFormat(Qt::PlainText);
    path->setFrameShape(QFrame::StyledPanel);
    auto* select = new QPushButton(QStringLiteral("Select folder"), align);
    select->setObjectName(QStringLiteral("cmdSelectFolder"));
    auto* remove = new QPushButton(QStringLiteral("Delete Path"), align);
    remove->setObjectName(QStringLiteral("cmdDeletePathToAlignImages"));
    al->addWidget(path, 7, 0, 1, 3);
    al->addWidget(select, 8, 0);
    al->addWidget(remove, 8, 1);
    connect(select, &QPushButton::clicked, this,
        [this, path] { chooseFolder(path, &WorkingSettings::PathToAutoAlignImages); });
    connect(remove, &QPushButton::clicked, this, [this, path] {
        // Clears both the member and the label, so the next Select starts in the home folder.
        w_.PathToAutoAlignImages.clear();
        path->clear();
    });
    fillers_.push_back([this, path] { path->setText(fromCp1252(w_.PathToAutoAlignImages)); });
    layout->addWidget(align);

    auto* crosshair = frame("Crosshair Settings", page);
    auto* cross = new QGridLayout(crosshair);
    cross->addWidget(caption("Length", crosshair), 0, 0);
    cross->addWidget(
        wholeNumberField("tbCrossHairLength", 4, &WorkingSettings::CrosshairLength, crosshair), 0,
        1);
    layout->addWidget(crosshair);
    layout->addStretch();
    tabs_->addTab(page, QStringLiteral("Cam/Video"));
}

void SettingsDialog::buildProberTab()
{
    auto* page = new QWidget(tabs_);
    page->setObjectName(QStringLiteral("tabProberZel"));
    auto* layout = new QVBoxLayout(page);

    auto* prober = frame("Prober", page);
    auto* pr = new QGridLayout(prober);
    auto* table = frame("Table Size (thou)", prober);
    auto* tl = new QGridLayout(table);
    // These fields are only filled; no handler writes them back, so editing them leaves the
    // settings unchanged.
    auto shown = [&](const char* name, std::int32_t WorkingSettings::*member, QWidget* parent) {
        auto* edit = new QLineEdit(parent);
        edit->setObjectName(QString::fromLatin1(name));
        fillers_.push_back([this, edit, member] { edit->setText(QString::number(w_.*member)); });
        return edit;
    };
    tl->addWidget(caption("X1", table), 0, 0);
    tl->addWidget(shown("txtProberTableSizeMinX", &WorkingSettings::TableMinX, table), 0, 1);
    tl->addWidget(caption("Y1", table), 0, 2);
    tl->addWidget(shown("txtProberTableSizeMinY", &WorkingSettings::TableMinY, table), 0, 3);
    tl->addWidget(caption("to", table), 1, 0);
    tl->addWidget(caption("X2", table), 2, 0);
    tl->addWidget(shown("txtProberTableSizeMaxX", &WorkingSettings::TableMaxX, table), 2, 1);
    tl->addWidget(caption("Y2", table), 2, 2);
    tl->addWidget(shown("txtProberTableSizeMaxY", &WorkingSettings::TableMaxY, table), 2, 3);
    pr->addWidget(table, 0, 0, 1, 2);
    auto* steps = new QLineEdit(prober);
    steps->setObjectName(QStringLiteral("txtProberStepsPerInch"));
    fillers_.push_back(
        [this, steps] { steps->setText(QString::number(w_.StepsPerInch, 'g', 15)); });
    pr->addWidget(caption("Resolution (Steps per Inch)", prober), 1, 0);
    pr->addWidget(steps, 1, 1);
    layout->addWidget(prober);

    auto* hmx = frame("HMX/Zel", page);
    auto* hl = new QGridLayout(hmx);
    QComboBox* idle
        = listBox("cboIdleMode", { QStringLiteral("Logic"), QStringLiteral("Junction") }, hmx);
    hl->addWidget(caption("Idle Mode", hmx), 0, 0);
    hl->addWidget(idle, 0, 1);
    connect(idle, &QComboBox::activated, this, [this, idle](int index) {
        // The chosen name becomes the idle-mode bitmask, and the filler turns the bitmask back
        // into a name.
        w_.IdleMode = HMX_RangeNameToBitmask(idle->itemText(index).toStdString());
    });
    fillers_.push_back(
        [this, idle] { idle->setEditText(qs(HMX_RangeBitmaskToName(w_.IdleMode))); });
    auto* com = frame("Com Port", hmx);
    auto* cl = new QHBoxLayout(com);
    auto* comGroup = new QButtonGroup(com);
    for (int port = 1; port <= 4; ++port) {
        auto* option = new QRadioButton(QStringLiteral("Com%1").arg(port), com);
        option->setObjectName(QStringLiteral("optHMX_Com%1").arg(port));
        // Button ids 1 to 4 equal the port numbers, which is what lets the filler compare an id
        // with ComPort.
        comGroup->addButton(option, port);
        cl->addWidget(option);
        connect(option, &QRadioButton::clicked, this,
            [this, port] { w_.ComPort = static_cast<std::int16_t>(port); });
    }
    fillers_.push_back([this, comGroup] {
        // An exclusive group cannot clear its checked button. Turning exclusivity off lets every
        // button clear when ComPort lies outside 1 to 4.
        comGroup->setExclusive(false);
        for (QAbstractButton* b : comGroup->buttons())
            b->setChecked(comGroup->id(b) == w_.ComPort);
        comGroup->setExclusive(true);
    });
    hl->addWidget(com, 1, 0, 1, 2);
    layout->addWidget(hmx);

    auto* advanced = frame("Advanced Setting", page);
    auto* ad = new QGridLayout(advanced);
    ad->addWidget(checkBox("checkBoxBarcodeReader", "Barcode Reader Mounted",
                      &WorkingSettings::BarcodeReaderMounted, advanced),
        0, 0, 1, 3);
    ad->addWidget(checkBox("checkBoxRFHeadMounted", "RF Head Mounted",
                      &WorkingSettings::RfHeadMounted, advanced),
        1, 0, 1, 3);
    ad->addWidget(
        checkBox("checkBoxClearResults", "Clear results after printing report or loading ktv file",
            &WorkingSettings::ClearResultAfterPrinting, advanced),
        2, 0, 1, 3);
    auto* compression = new QLineEdit(advanced);
    compression->setObjectName(QStringLiteral("txtBoxZCompression"));
    // The field reads and shows the interface's decimal separator.
    const char point
        = interfaceDecimalPoint().toLatin1() != 0 ? interfaceDecimalPoint().toLatin1() : '.';
    new KeyWatch(compression, [compression, point](int code) {
        // Returns true, which swallows the key, when compressionKeyAccepted refuses it for the
        // current text.
        return !compressionKeyAccepted(code, compression->text().toStdString(), point);
    });
    auto compressionChanged = [this, compression, point] {
        showText(compression,
            qs(compressionFieldChange(compression->text().toStdString(), w_.ZCompression, point)));
    };
    connect(compression, &QLineEdit::textChanged, this, compressionChanged);
    fillers_.push_back([this, compression, compressionChanged, point] {
        showText(compression, qs(compressionText(w_.ZCompression, point)));
        compressionChanged();
    });
    // The caption text depends on the separator.
    ad->addWidget(caption(compressionCaption(point).c_str(), advanced), 3, 0);
    ad->addWidget(compression, 3, 1);
    ad->addWidget(caption("mm", advanced), 3, 2);
    ad->addWidget(checkBox("checkBoxSlowMotion", "Slow Motion Mode",
                      &WorkingSettings::SlowMotionMode, advanced),
        4, 0, 1, 3);
    QCheckBox* learnZ = checkBox(
        "checkBoxLearnZHeight", "do not check z height", &WorkingSettings::LearnZHeight, advanced);
    QCheckBox* alignFirst = checkBox("chkAlignBeforeTestAll", "Always Align before Test All",
        &WorkingSettings::AlignBeforeTestAll, advanced);
    // Connected after checkBox's own handler, so Qt runs that handler first and AlignBeforeTestAll
    // already holds the new value here.
    connect(alignFirst, &QCheckBox::clicked, this, &SettingsDialog::alignBeforeTestAllClicked);
    ad->addWidget(learnZ, 5, 0, 1, 3);
    ad->addWidget(alignFirst, 6, 0, 1, 3);
    ad->addWidget(checkBox("chkProberAutoHomeMode",
                      "Auto Prober to parking position on completion of Test All",
                      &WorkingSettings::AutoHomeMode, advanced),
        7, 0, 1, 3);
    layout->addWidget(advanced);
    layout->addStretch();
    tabs_->addTab(page, QStringLiteral("Prober/Zel"));
}

void SettingsDialog::alignBeforeTestAllClicked()
{
    // Found by object name, so the name must match the one given to the checkbox above.
    auto* learnZ = findChild<QCheckBox*>(QStringLiteral("checkBoxLearnZHeight"));
    const bool align = w_.AlignBeforeTestAll == 1;
    // Clearing the align option unticks and disables the height option and sets its member to 0.
    // Ticking it only enables the height option again.
    if (!align) {
        learnZ->setChecked(false);
        w_.LearnZHeight = 0;
    }
    learnZ->setEnabled(align);
}

void SettingsDialog::buildColoursTab()
{
    auto* page = new QWidget(tabs_);
    page->setObjectName(QStringLiteral("tabColours"));
    auto* layout = new QVBoxLayout(page);
    auto* signatures = frame("Signatures", page);
    auto* sl = new QGridLayout(signatures);
    // The preview keeps a reference to w_, which lives as long as the dialog.
    preview_ = new SignaturePreview(w_, signatures);
    sl->addWidget(preview_, 0, 0, 6, 1);
    const std::array<std::tuple<const char*, const char*, std::int32_t WorkingSettings::*>, 4>
        buttons = { {
            { "cmdSigColor_Background", "Signature Background",
                &WorkingSettings::SignatureBackgroundColour },
            { "cmdSigColor_Axis", "Signature Axis", &WorkingSettings::SignatureAxisColour },
            { "cmdSigColor_LearntWaveform", "Learnt Waveform",
                &WorkingSettings::SignatureLearntColour },
            { "cmdSigColor_CurrentWaveform", "Current WaveForm",
                &WorkingSettings::SignatureCurrentColour },
        } };
    // The colour buttons take rows 0 to 3, and the Default button takes the row after them.
    int row = 0;
    for (const auto& [name, text, member] : buttons) {
        sl->addWidget(colourButton(name, member, signatures), row, 1);
        sl->addWidget(caption(text, signatures), row, 2);
        ++row;
    }
    auto* defaults = new QPushButton(QStringLiteral("Default"), signatures);
    defaults->setObjectName(QStringLiteral("cmdSigColor_Default"));
    sl->addWidget(defaults, row, 1, 1, 2);
    // The buttons are found by the names listed above, so those names and these must stay the
    // same.
    connect(defaults, &QPushButton::clicked, this, [this] {
        w_.SignatureBackgroundColour = kDefaultSignatureColours[0];
        w_.SignatureAxisColour = kDefaultSignatureColours[1];
        w_.SignatureLearntColour = kDefaultSignatureColours[2];
        w_.SignatureCurrentColour = kDefaultSignatureColours[3];
        const std::array<std::pair<const char*, std::int32_t>, 4> faces = { {
            { "cmdSigColor_Background", w_.SignatureBackgroundColour },
            { "cmdSigColor_Axis", w_.SignatureAxisColour },
            { "cmdSigColor_LearntWaveform", w_.SignatureLearntColour },
            { "cmdSigColor_CurrentWaveform", w_.SignatureCurrentColour },
        } };
        for (const auto& [name, colour] : faces)
            paintColourButton(findChild<QPushButton*>(QString::fromLatin1(name)), colour);
        preview_->update();
    });
    // The sample curves are loaded when the tabs are filled, before the first paint of the
    // preview.
    fillers_.push_back([this] {
        w_.SampleCurves = sampleCurves();
        preview_->update();
    });
    layout->addWidget(signatures);
    layout->addStretch();
    tabs_->addTab(page, QStringLiteral("Colours"));
}

void SettingsDialog::buildTestingTab()
{
    auto* page = new QWidget(tabs_);
    page->setObjectName(QStringLiteral("tabTesting"));
    auto* layout = new QVBoxLayout(page);
    auto* properties = frame("Test Properties", page);
    auto* pl = new QGridLayout(properties);
    const QStringList ranges
        = { QStringLiteral("High"), QStringLiteral("Medium"), QStringLiteral("Low"),
              QStringLiteral("Logic"), QStringLiteral("Junction"), QStringLiteral("None") };
    const QStringList frequencies = { QStringLiteral("High"), QStringLiteral("Medium"),
        QStringLiteral("Low"), QStringLiteral("None") };
    // The five frames go row by row in three columns: 0 to 2 in row 0, then 3 and 4 in row 1,
    // leaving (1, 2) for General.
    for (int i = 0; i < 5; ++i) {
        const std::string title = "Signature " + std::to_string(i + 1) + " Settings";
        auto* setup = frame(title.c_str(), properties);
        auto* sl = new QGridLayout(setup);
        const std::string rangeName = "cboSig" + std::to_string(i + 1) + "HMXTdxRangeBitmask";
        const std::string freqName = "cboSig" + std::to_string(i + 1) + "HMXTdxFreqBitmask";
        QComboBox* range = listBox(rangeName.c_str(), ranges, setup);
        QComboBox* freq = listBox(freqName.c_str(), frequencies, setup);
        sl->addWidget(caption("Range", setup), 0, 0);
        sl->addWidget(range, 0, 1);
        sl->addWidget(caption("Frequency", setup), 1, 0);
        sl->addWidget(freq, 1, 1);
        // 0-based slot of the signature's range and frequency entries.
        const auto slot = static_cast<std::size_t>(i);
        connect(range, &QComboBox::activated, this, [this, range, slot](int index) {
            w_.SignatureRange[slot] = HMX_RangeNameToBitmask(range->itemText(index).toStdString());
        });
        connect(freq, &QComboBox::activated, this, [this, freq, slot](int index) {
            w_.SignatureFreq[slot] = HMX_FreqNameToBitmask(freq->itemText(index).toStdString());
        });
        fillers_.push_back([this, range, freq, slot] {
            range->setEditText(qs(HMX_RangeBitmaskToName(w_.SignatureRange[slot])));
            freq->setEditText(qs(HMX_FreqBitmaskToName(w_.SignatureFreq[slot])));
        });
        pl->addWidget(setup, i / 3, i % 3);
    }

    auto* general = frame("General", properties);
    auto* gl = new QGridLayout(general);
    gl->addWidget(caption("NI Tolerance", general), 0, 0);
    // A tolerance limited to 100 and a pre-charge limited to 1000, through boundedFieldChange.
    gl->addWidget(
        boundedField("txtHMXTdxASATolerance", 100, &WorkingSettings::AsaTolerance, general), 0, 1);
    gl->addWidget(caption("%", general), 0, 2);
    gl->addWidget(caption("NI Pre-Charge", general), 1, 0);
    gl->addWidget(
        boundedField("txtHMXTdxASAPrecharge", 1000, &WorkingSettings::AsaPrecharge, general), 1, 1);
    gl->addWidget(caption("mS", general), 1, 2);
    pl->addWidget(general, 1, 2);

    auto* commons = frame("Switchable Commons", properties);
    auto* cl = new QHBoxLayout(commons);
    for (int i = 1; i <= 4; ++i) {
        auto* box = new QCheckBox(QString::number(i), commons);
        box->setObjectName(QStringLiteral("chkProberCommon%1").arg(i));
        cl->addWidget(box);
        connect(box, &QCheckBox::clicked, this, &SettingsDialog::commonsClicked);
    }
    fillers_.push_back([this] {
        std::int16_t f1 = 0, f2 = 0, f3 = 0, f4 = 0;
        // The four flags come out of SwitchableCommons, and only a flag of exactly 1 ticks its
        // box.
        PRB_DecodeFlags4(w_.SwitchableCommons, f1, f2, f3, f4);
        const std::array<std::int16_t, 4> flags = { f1, f2, f3, f4 };
        for (int i = 0; i < 4; ++i)
            findChild<QCheckBox*>(QStringLiteral("chkProberCommon%1").arg(i + 1))
                ->setChecked(flags[static_cast<std::size_t>(i)] == 1);
    });
    pl->addWidget(commons, 2, 0);

    auto* zel = frame("Zel Test", properties, "fraZelTest");
    auto* zl = new QGridLayout(zel);
    zl->addWidget(
        checkBox("chkHMXTdxBusTestStatus", "Enable Zel Test", &WorkingSettings::BusTestStatus, zel),
        0, 0, 1, 3);
    zl->addWidget(caption("Zel Test Tolerance", zel), 1, 0);
    zl->addWidget(
        boundedField("txtHMXTdxBusTestTolerance", 100, &WorkingSettings::BusTestTolerance, zel), 1,
        1);
    zl->addWidget(caption("%", zel), 1, 2);
    // The Zel frame shows only when gZelOptionPresent is -1; the check happens at filling, not
    // later.
    fillers_.push_back([zel] { zel->setVisible(gZelOptionPresent == -1); });
    pl->addWidget(zel, 2, 1);

    auto* retest = frame("Retest On Fail", properties);
    auto* rl = new QGridLayout(retest);
    rl->addWidget(caption("Number Of Retests", retest), 0, 0);
    rl->addWidget(
        wholeNumberField("txtRetestFailedMaxTries", 3, &WorkingSettings::RetestOnFail, retest), 0,
        1);
    pl->addWidget(retest, 2, 2);
    layout->addWidget(properties);
    layout->addStretch();
    tabs_->addTab(page, QStringLiteral("Testing"));
}

void SettingsDialog::commonsClicked()
{
    auto flag = [this](int i) -> std::int16_t {
        return findChild<QCheckBox*>(QStringLiteral("chkProberCommon%1").arg(i))->isChecked() ? 1
                                                                                              : 0;
    };
    // Every click re-encodes all four boxes, so the member always matches the boxes as shown.
    PRB_EncodeFlags4(w_.SwitchableCommons, flag(1), flag(2), flag(3), flag(4));
}

void SettingsDialog::buildFaultEntryTab()
{
    auto* page = new QWidget(tabs_);
    page->setObjectName(QStringLiteral("tabFaultEntry"));
    auto* layout = new QVBoxLayout(page);
    auto* mode = frame("Fault Entry Mode", page);
    auto* ml = new QVBoxLayout(mode);
    auto* group = new QButtonGroup(mode);
    const std::array<std::pair<const char*, const char*>, 3> options = { {
        { "optFaultEntry_NetName", "Net Name" },
        { "optFaultEntry_NetNumber", "Net Number" },
        { "optFaultEntry_ComponentPin", "Component and Pin" },
    } };
    for (int i = 0; i < 3; ++i) {
        const auto& [name, text] = options[static_cast<std::size_t>(i)];
        auto* option = new QRadioButton(QString::fromLatin1(text), mode);
        option->setObjectName(QString::fromLatin1(name));
        // Ids 1 to 3 equal the FESelection values that the filler compares.
        group->addButton(option, i + 1);
        ml->addWidget(option);
        connect(option, &QRadioButton::clicked, this,
            [this, i] { w_.FESelection = static_cast<std::int16_t>(i + 1); });
    }
    fillers_.push_back([this, group] {
        group->setExclusive(false);
        for (QAbstractButton* b : group->buttons())
            b->setChecked(group->id(b) == w_.FESelection);
        group->setExclusive(true);
    });
    layout->addWidget(mode);
    layout->addStretch();
    tabs_->addTab(page, QStringLiteral("Fault Entry"));
}

void SettingsDialog::buildPromptsTab()
{
    auto* page = new QWidget(tabs_);
    page->setObjectName(QStringLiteral("tabPrompts"));
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(checkBox("chkShowBoardNotesOnFileOpenPrompt", "Show Board Notes On File Open",
        &WorkingSettings::ShowBoardNotesOnFileOpen, page));
    layout->addWidget(checkBox("chkConfirmBeforeSavingOpenCircuitsPrompt",
        "Confirm Before Saving Open Circuit Pins",
        &WorkingSettings::ConfirmBeforeSavingOpenCircuits, page));
    layout->addWidget(checkBox("chkConfirmBeforeSavingDuplicateVendorPrompt",
        "Confirm Before Saving Of A Duplicate Vendor",
        &WorkingSettings::ConfirmBeforeSavingDuplicateVendor, page));
    layout->addWidget(checkBox("chkConfirmBeforeDeletionOfDataPrompt",
        "Confirm Before Deletion Of Data", &WorkingSettings::ConfirmBeforeDeletionOfData, page));
    layout->addWidget(checkBox("chkDisplaySummaryAfterTest", "Display Summary Report After Test",
        &WorkingSettings::DisplaySummaryAfterTest, page));
    layout->addStretch();
    tabs_->addTab(page, QStringLiteral("Prompts"));
}

void SettingsDialog::buildPrintReportTab()
{
    auto* page = new QWidget(tabs_);
    page->setObjectName(QStringLiteral("tabPrintReport"));
    auto* layout = new QGridLayout(page);
    const std::array<std::tuple<const char*, const char*, std::string WorkingSettings::*>, 4> texts
        = { {
            { "txtCompanyName", "Company Name", &WorkingSettings::CompanyName },
            { "txtOperatorName", "Operator Name", &WorkingSettings::OperatorName },
            { "txtBatchNumber", "Batch Number", &WorkingSettings::BatchNumber },
            { "txtComment", "Comment", &WorkingSettings::Comment },
        } };
    int row = 0;
    for (const auto& [name, text, member] : texts) {
        auto* edit = new QLineEdit(page);
        edit->setObjectName(QString::fromLatin1(name));
        layout->addWidget(caption(text, page), row, 0);
        layout->addWidget(edit, row, 1, 1, 2);
        connect(edit, &QLineEdit::textChanged, this,
            [this, m = member](const QString& value) { w_.*m = toCp1252(value); });
        fillers_.push_back([this, edit, m = member] {
            // Blocking the signal keeps filling from writing the converted text back into the
            // member.
            const QSignalBlocker block(edit);
            edit->setText(fromCp1252(w_.*m));
        });
        ++row;
    }
    auto* pdf = new QCheckBox(QStringLiteral("Print to Pdf"), page);
    pdf->setObjectName(QStringLiteral("cbkPrintToPdf"));
    layout->addWidget(pdf, row++, 0, 1, 3);
    auto* path = new QLabel(page);
    path->setObjectName(QStringLiteral("lblPathToReports"));
    path->setTextFormat(Qt::PlainText);
    path->setFrameShape(QFrame::StyledPanel);
    auto* select = new QPushButton(QStringLiteral("Select"), page);
    select->setObjectName(QStringLiteral("cmdSelectPathToReports"));
    auto* remove = new QPushButton(QStringLiteral("Delete"), page);
    remove->setObjectName(QStringLiteral("cmdDeletePathToReports"));
    layout->addWidget(path, row++, 0, 1, 3);
    layout->addWidget(select, row, 1);
    layout->addWidget(remove, row, 2);
    // The stretch row below the buttons keeps the rows at the top.
    layout->setRowStretch(row + 1, 1);
    connect(select, &QPushButton::clicked, this,
        [this, path] { chooseFolder(path, &WorkingSettings::PathToReports); });
    connect(remove, &QPushButton::clicked, this, [this, path] {
        w_.PathToReports.clear();
        path->clear();
    });
    connect(pdf, &QCheckBox::clicked, this, &SettingsDialog::printToPdfClicked);
    fillers_.push_back([this, path, pdf] {
        path->setText(fromCp1252(w_.PathToReports));
        // A value of 0 or 1 sets the box and runs the click handler, which writes the same value
        // back and sets the path controls. Any other value leaves the box and the member as they
        // are and only sets the path controls from the box.
        if (w_.PrintSpecialReport == 0 || w_.PrintSpecialReport == 1) {
            pdf->setChecked(w_.PrintSpecialReport == 1);
            printToPdfClicked();
        } else {
            enableReportPath(pdf->isChecked());
        }
    });
    tabs_->addTab(page, QStringLiteral("Print Report"));
}

void SettingsDialog::printToPdfClicked()
{
    // Read from the box by name, so the handler also serves the filler.
    const bool on = findChild<QCheckBox*>(QStringLiteral("cbkPrintToPdf"))->isChecked();
    w_.PrintSpecialReport = on ? 1 : 0;
    enableReportPath(on);
}

void SettingsDialog::enableReportPath(bool on)
{
    for (const char* name : { "cmdSelectPathToReports", "cmdDeletePathToReports" })
        findChild<QPushButton*>(QString::fromLatin1(name))->setEnabled(on);
    findChild<QLabel*>(QStringLiteral("lblPathToReports"))->setEnabled(on);
}

void SettingsDialog::fillTabs()
{
    // Fillers run in build order, tab by tab.
    for (const auto& fill : fillers_)
        fill();
    // The one loaded value that filling changes: without "Always Align before Test All" the
    // height check option is cleared and disabled.
    alignBeforeTestAllClicked();
    // The adjustment tab is brought to its opening state last.
    adjustment_->ShowAdjustmentInstruction();
}

// ------------------------------------------------------------------------------ closing

void SettingsDialog::leaveAdjustment()
{
    adjustment_->leaveAdjustment();
}

void SettingsDialog::cmdApply_Click()
{
    // Only a warning: the apply goes on with the new port.
    if (w_.ComPort != gCfgComPort)
        showMessage(kMsgComPortChanged, MsgButtons::OK, MsgIcon::Exclamation);
    // Snapshots of the globals that StoreWorkingSettings overwrites, used to restore them when
    // saving fails.
    const GlobalSettings before = gGlobalSettings;
    const std::int16_t slowBefore = gSlowMotionMode;
    StoreWorkingSettings(w_);
    if (!CFG_SaveGlobalSettings()) {
        // The failure has been shown; the operator's edits stay in the dialog, the settings in
        // force stay as they were.
        gGlobalSettings = before;
        gSlowMotionMode = slowBefore;
        return;
    }
    // After a successful save, the crosshair is resized to the new length, the adjustment ends and
    // the dialog closes as accepted.
    registry_.run("CAM_ChangeCrossHairSize");
    leaveAdjustment();
    accept();
}

void SettingsDialog::cmdCancel_Click()
{
    reject();
}

void SettingsDialog::reject()
{
    // Not while the adjustment's own move is under way (the window's close button is dispatched
    // then): the dialog stays until the move has ended.
    if (motionWaitActive())
        return;
    // The adjustment ends before the base reject closes the dialog.
    runGuarded([this] { leaveAdjustment(); });
    QDialog::reject();
}

void showSettingsDialog(QWidget* parent, CommandRegistry& registry)
{
    // The dialog lives on the stack: exec blocks until it closes, and the dialog is destroyed on
    // return.
    SettingsDialog dialog(parent, registry);
    dialog.exec();
}

} // namespace ktv
