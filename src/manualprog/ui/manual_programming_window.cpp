/*
 * Builds the modal manual programming dialog and keeps its widgets in step with the
 * ManualProgramming logic object. Every button, edit, combo and timer tick is routed through
 * run(). run() calls the logic under runGuarded and then refresh(). refresh() copies each entry of
 * logic_.controls() (text, enabled, visible, bold, colours) onto the child widget with that object
 * name and schedules a repaint of the device preview. Typed text reaches the logic as CP1252 bytes
 * through setFieldText, but not while refresh itself is setting text. The remaining methods are
 * the hooks the logic calls back: timers, camera, board redisplay, focus and cursor position.
 */
#include "manualprog/ui/manual_programming_window.h"

#include "manualprog/ui/device_preview_drawing.h"
#include "manualprog/ui/window_timers.h"
#include "platform/command_guard.h"
#include "platform/compat/operator_messages.h"
#include "platform/compat/text_codec.h"
#include "prober/jog_panel_widget.h"
#include "viewcore/view_context.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <array>

namespace ktv
{

namespace
{

    // Text from the logic is CP1252 and is converted through UTF-8 into a QString; bytes() does
    // the reverse, so the logic only ever sees CP1252.
    QString qs(std::string_view text)
    {
        return QString::fromStdString(cp1252ToUtf8(text));
    }

    std::string bytes(const QString& text)
    {
        return utf8ToCp1252(text.toStdString());
    }

    // picDeviceGraphic: the device preview on the picture's background.
    class DevicePreview : public QWidget
    {
    public:
        // Keeps only a reference to the logic and reads the preview inputs afresh on every paint.
        DevicePreview(const ManualProgramming& logic, QWidget* parent)
            : QWidget(parent)
            , logic_(logic)
        {
            setObjectName(QStringLiteral("picDeviceGraphic"));
            setToolTip(QStringLiteral("This view is a visual aid only"));
            setMinimumSize(240, 240);
        }

    protected:
        // Each paint starts from a plain black picture and redraws the whole preview. While the
        // logic reports the preview as erased, only the black fill is shown.
        void paintEvent(QPaintEvent*) override
        {
            QPainter painter(this);
            // The menu-text colour of the standard scheme.
            painter.fillRect(rect(), Qt::black);
            if (!logic_.previewErased())
                lastResult_ = MP_Redraw_Preview(painter, rect(), previewInputs(logic_));
        }

    private:
        const ManualProgramming& logic_;
        PreviewResult lastResult_;
    };

    // Named paints give fixed colours or colours from the given palette. Default falls back to the
    // application palette's colour for `role`, so a control with no colour of its own gets the
    // standard look.
    QColor paintColour(Paint paint, const QPalette& palette, QPalette::ColorRole role)
    {
        switch (paint) {
        case Paint::Black:
            return Qt::black;
        case Paint::Red:
            return QColor(255, 0, 0);
        case Paint::Green:
            return QColor(0, 255, 0);
        case Paint::ButtonText:
            return palette.color(QPalette::ButtonText);
        case Paint::WindowBackground:
            return palette.color(QPalette::Base);
        case Paint::ButtonFace:
            return palette.color(QPalette::Button);
        case Paint::Default:
            break;
        }
        return QApplication::palette().color(role);
    }

} // namespace

ManualProgrammingWindow::ManualProgrammingWindow(
    ManualProgrammingLinks links, QWidget* parent, BoardModel& board)
    : ProberDialog(parent)
    , links_(std::move(links))
    , logic_(*this, board)
{
    setObjectName(QStringLiteral("frmBRProberManualProgramming"));
    setWindowTitle(QStringLiteral("Manual Programming"));
    setModal(true);
    // Both timer callbacks go through run(), so a tick is guarded and followed by a refresh just
    // like a click.
    timers_ = new WindowTimers(
        this, 150, [this] { run([this] { logic_.joystickTick(); }); },
        [this](const JogKeys& keys) { run([this, keys] { logic_.statusTick(keys); }); });
    // The order matters: build creates the named widgets, connectEvents looks them up by name,
    // refresh fills them from the logic's current state, and load then runs guarded, with a second
    // refresh showing what it set.
    build();
    connectEvents();
    refresh();
    run([this] { logic_.load(); });
}

ManualProgrammingWindow::~ManualProgrammingWindow()
{
    // Unloads here only when unload() has not already done so.
    if (!unloaded_)
        logic_.unload();
}

bool ManualProgrammingWindow::queryUnload()
{
    // After unloading, closing is always allowed; before that, the logic decides.
    return unloaded_ || logic_.queryUnload();
}

void ManualProgrammingWindow::unload()
{
    if (unloaded_)
        return;
    // The flag is set before logic_.unload(), so a repeated call or the destructor cannot unload a
    // second time.
    unloaded_ = true;
    logic_.unload();
    refresh();
}

// Every control gets an object name, because connectEvents and refresh find controls only by name.
// refresh skips any name it cannot find.
void ManualProgrammingWindow::build()
{
    auto label = [](const char* name, QWidget* parent) {
        auto* l = new QLabel(parent);
        l->setObjectName(QString::fromLatin1(name));
        l->setTextFormat(Qt::PlainText);
        return l;
    };
    auto edit = [this](const char* name, QWidget* parent, const char* tip) {
        auto* e = new QLineEdit(parent);
        e->setObjectName(QString::fromLatin1(name));
        e->setToolTip(QString::fromLatin1(tip));
        // The window filters each edit's events so that focus-in selects its text (see
        // eventFilter).
        e->installEventFilter(this);
        return e;
    };
    auto combo = [](const char* name, QWidget* parent, const char* tip, QStringList items) {
        auto* c = new QComboBox(parent);
        c->setObjectName(QString::fromLatin1(name));
        c->setEditable(true);
        // The combo is editable with NoInsert, so typed text stays in the edit field but is never
        // added to the list.
        c->setInsertPolicy(QComboBox::NoInsert);
        c->addItems(items);
        c->setToolTip(QString::fromLatin1(tip));
        return c;
    };
    auto button = [this](const char* name, const char* tip = nullptr) {
        auto* b = new QPushButton(this);
        b->setObjectName(QString::fromLatin1(name));
        // With autoDefault off, pressing Enter in a field does not press a button.
        b->setAutoDefault(false);
        if (tip)
            b->setToolTip(QString::fromLatin1(tip));
        return b;
    };
    auto option = [](const char* name, QWidget* parent, const char* tip = nullptr) {
        auto* o = new QRadioButton(parent);
        o->setObjectName(QString::fromLatin1(name));
        // The option buttons do not uncheck each other; their checked state comes only from
        // state.checked in refresh.
        o->setAutoExclusive(false);
        if (tip)
            o->setToolTip(QString::fromLatin1(tip));
        return o;
    };

    auto* info = new QGroupBox(this);
    info->setObjectName(QStringLiteral("fraComponentInfo"));
    auto* infoGrid = new QGridLayout(info);
    infoGrid->addWidget(label("lblType", info), 0, 0);
    infoGrid->addWidget(combo("cboType", info, "Select Device type",
                            { "Align", "SP", "SIL", "SOIC", "DIL", "QFP", "Custom" }),
        0, 1);
    infoGrid->addWidget(label("lblComponent", info), 1, 0);
    auto* component = edit("txtComponent", info, "Enter component name here");
    component->setMaxLength(20);
    infoGrid->addWidget(component, 1, 1);
    infoGrid->addWidget(label("lblPackageDescription", info), 2, 0);
    infoGrid->addWidget(edit("txtPackageDescription", info, "Enter package description"), 2, 1);
    infoGrid->addWidget(label("lblLayer", info), 3, 0);
    infoGrid->addWidget(
        combo("cboLayer", info, "Select Layer component belongs to", { "0 - PTH", "1", "2" }), 3,
        1);
    infoGrid->addWidget(label("lblPadShape", info), 4, 0);
    infoGrid->addWidget(combo("cboPadShape", info, "Select the component's pin shape",
                            { "Round", "Square", "Rectangle" }),
        4, 1);

    auto* pins = new QGroupBox(this);
    pins->setObjectName(QStringLiteral("fraPinInfo"));
    auto* pinGrid = new QGridLayout(pins);
    pinGrid->addWidget(label("lblPinCount", pins), 0, 0);
    auto* pinCount = edit("txtPinCount", pins, "Enter Component's total number of pins");
    pinCount->setMaxLength(3);
    pinGrid->addWidget(pinCount, 0, 1, 1, 3);
    pinGrid->addWidget(label("lblPinCountErrorMessage", pins), 1, 0, 1, 4);
    pinGrid->addWidget(label("lblQFP", pins), 2, 0, 1, 4);
    pinGrid->addWidget(label("lblQFPPin1Side", pins), 3, 0);
    pinGrid->addWidget(
        edit("txtQFPPin1Side", pins, "Enter number of pins on the side where Pin-1 resides"), 3, 1);
    pinGrid->addWidget(label("lblxby", pins), 3, 2);
    pinGrid->addWidget(label("lblQFPAdjSide", pins), 4, 0);
    pinGrid->addWidget(
        edit("txtQFPAdjSide", pins, "Enter number of pins on the side adjacent to Pin-1"), 4, 1);
    pinGrid->addWidget(label("lbl1stPinLocation", pins), 5, 0);
    pinGrid->addWidget(option("optQFPCorner", pins,
                           "Select this option if Pin-1 resides on the corner of a QFP device"),
        5, 1);
    pinGrid->addWidget(option("optQFPMiddle", pins,
                           "Select this option if Pin-1 resides in the middle of a row of pins"),
        5, 2);
    pinGrid->addWidget(label("lblQFPPinCountErrorMessage", pins), 6, 0, 1, 4);

    auto* procedure = new QGroupBox(this);
    procedure->setObjectName(QStringLiteral("fraProcedureList"));
    auto* procedureLines = new QVBoxLayout(procedure);
    // Produces lblMPProcedure0 up to lblMPProcedure(kProcedureLines - 1), the names the logic's
    // control states use.
    for (int i = 0; i < kProcedureLines; ++i) {
        auto* line
            = label(QStringLiteral("lblMPProcedure%1").arg(i).toLatin1().constData(), procedure);
        line->setFont(QFont(QStringLiteral("Arial")));
        procedureLines->addWidget(line);
    }

    auto* units = new QGroupBox(this);
    units->setObjectName(QStringLiteral("fraUnits"));
    auto* unitLines = new QVBoxLayout(units);
    for (const char* name : { "optMachine", "optMils", "optInches", "optMillimetres" })
        unitLines->addWidget(option(name, units));

    auto* distance = new QGroupBox(this);
    distance->setObjectName(QStringLiteral("fraDistanceFrom"));
    auto* distanceGrid = new QGridLayout(distance);
    // Row 0 builds lblOriginX, txtOriginX and lblOriginXUnits; row 1 builds the same names with Y.
    for (int row = 0; row < 2; ++row) {
        const char* axis = row == 0 ? "X" : "Y";
        distanceGrid->addWidget(
            label(QStringLiteral("lblOrigin%1").arg(axis).toLatin1().constData(), distance), row,
            0);
        auto* value = new QLineEdit(distance);
        value->setObjectName(QStringLiteral("txtOrigin%1").arg(axis));
        value->setReadOnly(true);
        distanceGrid->addWidget(value, row, 1);
        distanceGrid->addWidget(
            label(QStringLiteral("lblOrigin%1Units").arg(axis).toLatin1().constData(), distance),
            row, 2);
    }
    fitJogReadout(*distance);

    auto* view = new QGroupBox(this);
    view->setObjectName(QStringLiteral("fraDeviceView"));
    auto* viewLines = new QVBoxLayout(view);
    // logic_ is already constructed at this point, because it is initialised in the constructor's
    // member list.
    picDeviceGraphic_ = new DevicePreview(logic_, view);
    viewLines->addWidget(picDeviceGraphic_, 1);
    auto* orientation = new QHBoxLayout;
    orientation->addWidget(
        button("cmdRotate90_Device", "Rotate view to how device is oriented on the board"));
    orientation->addWidget(button("cmdFlipX", "Flip device horizontally"));
    orientation->addWidget(button("cmdFlipY", "Flip device vertically"));
    viewLines->addLayout(orientation);

    auto* left = new QVBoxLayout;
    left->addWidget(info);
    left->addWidget(pins);
    auto* settingsButtons = new QHBoxLayout;
    settingsButtons->addWidget(
        button("cmdEditComponentSettings", "Go back to change component details"));
    settingsButtons->addWidget(
        button("cmdApplyComponentSettings", "Apply component details and begin programming"));
    left->addLayout(settingsButtons);
    auto* barcode = new QHBoxLayout;
    barcode->addWidget(button("cmdReadBarcode"));
    auto* barcodeResult = label("lblBarcodeResult", this);
    barcodeResult->setAutoFillBackground(true);
    barcode->addWidget(barcodeResult);
    left->addLayout(barcode);
    left->addStretch(1);

    auto* middle = new QVBoxLayout;
    middle->addWidget(procedure);
    middle->addWidget(label("lblOperatorInstruction", this));
    auto* capture = new QHBoxLayout;
    capture->addWidget(button("cmdJoystickLeft"));
    capture->addWidget(button("cmdJoystickSave"));
    capture->addWidget(button("cmdJoystickRight"));
    middle->addLayout(capture);
    auto* readout = new QHBoxLayout;
    readout->addWidget(distance);
    readout->addWidget(units);
    middle->addLayout(readout);
    middle->addStretch(1);

    auto* right = new QVBoxLayout;
    right->addWidget(view, 1);
    right->addWidget(button("cmdCreateAndCopyComponent"));
    right->addWidget(button("cmdClose", "Exit Manual Programming"));

    // The debug list is created here, but refresh always hides it.
    auto* debug = new QListWidget(this);
    debug->setObjectName(QStringLiteral("lstDebug"));

    auto* top = new QHBoxLayout;
    top->addLayout(left);
    top->addLayout(middle);
    top->addLayout(right, 1);
    auto* whole = new QVBoxLayout(this);
    whole->addLayout(top);
    whole->addWidget(debug);

    // 9000 twips high.
    const double dpi = screen() ? screen()->logicalDotsPerInchY() : 96.0;
    // Twips are 1/1440 inch, so at 96 dpi the height is 9000 * 96 / 1440 = 600 px. The width is
    // the layout's hint, but never less than 900.
    resize(std::max(sizeHint().width(), 900), int(9000.0 * dpi / 1440.0));
}

void ManualProgrammingWindow::connectEvents()
{
    // The null pointer only carries the type: findChild looks for that type with the given object
    // name.
    auto find = [this](auto* type, const char* name) {
        return findChild<std::remove_pointer_t<decltype(type)>*>(QString::fromLatin1(name));
    };
    // Each click is routed through run(), so a failing handler is reported and the window is still
    // refreshed.
    auto clicked = [&](const char* name, std::function<void()> event) {
        auto* b = find(static_cast<QAbstractButton*>(nullptr), name);
        connect(
            b, &QAbstractButton::clicked, this, [this, event = std::move(event)] { run(event); });
    };
    clicked("cmdApplyComponentSettings", [this] { logic_.apply(); });
    clicked("cmdEditComponentSettings", [this] { logic_.edit(); });
    clicked("cmdCreateAndCopyComponent", [this] { logic_.create(); });
    clicked("cmdJoystickSave", [this] { logic_.savePoint(); });
    clicked("cmdJoystickLeft", [this] { logic_.removeLastPoint(); });
    clicked("cmdRotate90_Device", [this] { logic_.rotate90(); });
    clicked("cmdFlipX", [this] { logic_.flipX(); });
    clicked("cmdFlipY", [this] { logic_.flipY(); });
    clicked("cmdReadBarcode", [this] { logic_.readBarcode(); });
    // Radio buttons are QAbstractButtons, so the same clicked hookup serves the QFP and unit
    // options.
    clicked("optQFPCorner", [this] { logic_.qfpCornerClicked(); });
    clicked("optQFPMiddle", [this] { logic_.qfpMiddleClicked(); });
    clicked("optMachine", [this] { logic_.setUnit(JogUnit::Machine); });
    clicked("optMils", [this] { logic_.setUnit(JogUnit::Mils); });
    clicked("optInches", [this] { logic_.setUnit(JogUnit::Inches); });
    clicked("optMillimetres", [this] { logic_.setUnit(JogUnit::Millimetres); });
    clicked("cmdClose", [this] { close(); });

    for (const char* name : { "txtComponent", "txtPackageDescription", "txtPinCount",
             "txtQFPPin1Side", "txtQFPAdjSide" }) {
        auto* e = find(static_cast<QLineEdit*>(nullptr), name);
        // Text changes made by refresh's own setText are ignored through refreshing_; otherwise
        // they would be echoed back into the logic.
        connect(e, &QLineEdit::textChanged, this, [this, name](const QString& text) {
            if (!refreshing_)
                run([this, name, t = bytes(text)] { logic_.setFieldText(name, t); });
        });
    }
    const std::array<std::pair<const char*, void (ManualProgramming::*)()>, 3> combos { {
        { "cboType", &ManualProgramming::typeClicked },
        { "cboLayer", &ManualProgramming::layerClicked },
        { "cboPadShape", &ManualProgramming::padShapeClicked },
    } };
    for (const auto& [name, click] : combos) {
        auto* c = find(static_cast<QComboBox*>(nullptr), name);
        // Typed text is kept; choosing from the list is the click.
        connect(c, &QComboBox::editTextChanged, this, [this, name = name](const QString& text) {
            if (!refreshing_)
                run([this, name, t = bytes(text)] { logic_.setFieldText(name, t); });
        });
        // Choosing an item first stores the chosen text and then calls the click handler in the
        // same guarded run, so the handler sees the new text. This signal comes from the user's
        // choice and is not gated by refreshing_.
        connect(c, &QComboBox::activated, this, [this, c, click = click](int) {
            const std::string t = bytes(c->currentText());
            run([this, c, click, t] {
                logic_.setFieldText(c->objectName().toStdString(), t);
                (logic_.*click)();
            });
        });
    }
}

void ManualProgrammingWindow::run(const std::function<void()>& event)
{
    // No error leaves an event handler: it is reported, the board model is put back and the
    // window stays usable.
    runGuarded(event);
    // The refresh runs even when the event failed, so the widgets show whatever state the logic
    // was put back to.
    refresh();
}

void ManualProgrammingWindow::refresh()
{
    refreshing_ = true;
    // Each state is applied to the widget of the same name. A name with no matching widget is
    // skipped.
    for (const auto& [name, state] : logic_.controls()) {
        QWidget* w = findChild<QWidget*>(QString::fromStdString(name));
        if (!w)
            continue;
        const QString text = qs(state.text);
        if (auto* label = qobject_cast<QLabel*>(w)) {
            // Text is set only when it differs, which avoids needless textChanged signals and
            // keeps the cursor and selection of an unchanged edit.
            if (label->text() != text)
                label->setText(text);
        } else if (auto* line = qobject_cast<QLineEdit*>(w)) {
            if (line->text() != text)
                line->setText(text);
            // The txtOrigin readouts stay read-only whatever the state says.
            line->setReadOnly(state.readOnly || name.rfind("txtOrigin", 0) == 0);
        } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
            // Only the edit text is set; the list stays as it was built.
            if (combo->currentText() != text)
                combo->setEditText(text);
        } else if (auto* radio = qobject_cast<QRadioButton*>(w)) {
            radio->setText(text);
            radio->setChecked(state.checked);
        } else if (auto* button = qobject_cast<QPushButton*>(w)) {
            button->setText(text);
        } else if (auto* frame = qobject_cast<QGroupBox*>(w)) {
            frame->setTitle(text);
        }
        w->setEnabled(state.enabled);
        // Hidden controls keep their place in the design.
        if (name != "lstDebug")
            w->setVisible(state.visible);
        else
            w->setVisible(false);
        QFont font = w->font();
        if (font.bold() != state.bold) {
            font.setBold(state.bold);
            w->setFont(font);
        }
        // The foreground sets both WindowText and Text, so labels and edits follow the same
        // setting.
        QPalette palette = w->palette();
        palette.setColor(
            QPalette::WindowText, paintColour(state.foreground, palette, QPalette::WindowText));
        palette.setColor(QPalette::Text, paintColour(state.foreground, palette, QPalette::Text));
        // A label's background is its Window role and an edit's is Base. For example, a QLineEdit
        // whose background paint is Default gets the application palette's Base colour.
        const QPalette::ColorRole back
            = qobject_cast<QLabel*>(w) ? QPalette::Window : QPalette::Base;
        // The background colour is taken from the application palette rather than the widget's
        // own, so a colour set earlier cannot leak into the next refresh.
        palette.setColor(back, paintColour(state.background, QApplication::palette(), back));
        w->setPalette(palette);
    }
    if (auto* debug = findChild<QListWidget*>(QStringLiteral("lstDebug"))) {
        const auto& lines = logic_.debugLines();
        // Only lines past the current item count are added, so items already shown are never
        // rewritten or removed. Selecting the last row keeps the newest line in view.
        while (debug->count() < int(lines.size()))
            debug->addItem(QString::fromStdString(lines[std::size_t(debug->count())]));
        debug->setCurrentRow(debug->count() - 1);
    }
    refreshing_ = false;
    // The preview is scheduled for repaint after every refresh, so it always matches the logic's
    // latest state.
    picDeviceGraphic_->update();
}

QTimer* ManualProgrammingWindow::statusTimer() const
{
    return timers_->status();
}

QTimer* ManualProgrammingWindow::joystickTimer() const
{
    return timers_->joystick();
}

void ManualProgrammingWindow::setJogKeySource(std::function<JogKeys()> source)
{
    timers_->setKeySource(std::move(source));
}

// Runs one joystick tick now, through the timers' own handler and so through run().
void ManualProgrammingWindow::timJoyStick_Timer()
{
    timers_->joystickTick();
}

void ManualProgrammingWindow::timStatus_Timer()
{
    timers_->statusTick();
}

bool ManualProgrammingWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        if (auto* line = qobject_cast<QLineEdit*>(watched))
            QTimer::singleShot(0, line, [line] { line->selectAll(); });
    }
    return QDialog::eventFilter(watched, event);
}

void ManualProgrammingWindow::setTimers(bool on)
{
    timers_->switchOn(on);
}

void ManualProgrammingWindow::switchCameraBack()
{
    if (links_.switchCameraBack)
        links_.switchCameraBack();
}

void ManualProgrammingWindow::redrawPreview()
{
    // erasePreview does the same: the black-only picture comes from previewErased() in paintEvent.
    if (picDeviceGraphic_)
        picDeviceGraphic_->update();
}

void ManualProgrammingWindow::erasePreview()
{
    if (picDeviceGraphic_)
        picDeviceGraphic_->update();
}

void ManualProgrammingWindow::boardChanged()
{
    if (links_.boardChanged)
        links_.boardChanged();
}

void ManualProgrammingWindow::pumpEvents()
{
    // The refresh comes first, so the events processed next paint the logic's current state.
    refresh();
    QCoreApplication::processEvents();
}

void ManualProgrammingWindow::closeWindow()
{
    // After the tick has returned, through the closing question.
    closeWhenFree();
}

void ManualProgrammingWindow::focus(std::string_view control, bool selectAll)
{
    // The control name is read as Latin-1; an unknown name does nothing.
    QWidget* w
        = findChild<QWidget*>(QString::fromLatin1(control.data(), qsizetype(control.size())));
    if (!w)
        return;
    w->setFocus();
    // The text is selected only for line edits, and only when asked.
    if (auto* line = qobject_cast<QLineEdit*>(w); line && selectAll)
        line->selectAll();
}

double ManualProgrammingWindow::cursorX() const
{
    // The cursor position and display layer are read from the global board view context when
    // asked, not stored in the window.
    return gBoardViewContext.CursorX;
}

double ManualProgrammingWindow::cursorY() const
{
    return gBoardViewContext.CursorY;
}

LayerCode ManualProgrammingWindow::displayLayer() const
{
    return gBoardViewContext.DisplayLayer;
}

} // namespace ktv
