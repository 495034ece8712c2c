/*
 * Reads a Gerber plot file into the board and lets the operator edit the board's apertures as text
 * rows. IP_Gerber_ReadFile reads the file's bytes, parses them with status-bar progress and
 * commits the board only on success. GerberForm keeps target_ and the rows of apertures_ in step.
 * A read reloads the rows from the board, a double-click copies one row into the edit fields, Save
 * Aperture writes that row back, and Save To Data applies every row to the board's pads and
 * tracks. boardChanged_ records any change so the menu entry can report it once the modal form
 * closes.
 */
#include "cadimport/neutral/ui/gerber_form.h"

#include "cadimport/common/reader_procedure.h"
#include "cadimport/neutral/gerber_apertures.h"
#include "platform/command_guard.h"

#include <QComboBox>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

namespace ktv
{

namespace
{

    // The operator's pointer over the form while it works.
    class FormBusy
    {
    public:
        // Shows the wait cursor for the scope's lifetime. The destructor restores the arrow even
        // when the guarded work throws.
        explicit FormBusy(QWidget& form)
            : form_(form)
        {
            form_.setCursor(Qt::WaitCursor);
        }
        // This sets the arrow cursor rather than whatever cursor the form had before.
        ~FormBusy() { form_.setCursor(Qt::ArrowCursor); }
        FormBusy(const FormBusy&) = delete;
        FormBusy& operator=(const FormBusy&) = delete;

    private:
        QWidget& form_;
    };

    QComboBox* editableCombo(
        QWidget* parent, const char* name, const QStringList& items, const QString& text)
    {
        auto* combo = new QComboBox(parent);
        combo->setObjectName(QString::fromLatin1(name));
        // The combo is editable so the operator can type values that are not in the list.
        // setCurrentText after addItems puts that text in the edit field even when it matches no
        // item.
        combo->setEditable(true);
        combo->addItems(items);
        combo->setCurrentText(text);
        return combo;
    }

    QLineEdit* textBox(QWidget* parent, const char* name, const QString& text = {})
    {
        auto* box = new QLineEdit(text, parent);
        box->setObjectName(QString::fromLatin1(name));
        return box;
    }

    QPushButton* button(QWidget* parent, const char* name, const QString& caption)
    {
        auto* b = new QPushButton(caption, parent);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    }

    QLabel* label(QWidget* parent, const QString& caption)
    {
        return new QLabel(caption, parent);
    }

    // The message is built from the Gerber texts, the refusal and the path.
    void failed(ImportContext& context, const CadRefusal& refusal, const std::string& path)
    {
        context.showMessage({ cadRefusalMessage(gerberTexts(), refusal, path), {}, MsgIcon::None,
            MsgButtons::OK, 1 });
    }

} // namespace

bool IP_Gerber_ReadFile(ImportContext& context, const std::string& path,
    const GerberSettings& settings, BoardModel& target)
{
    // When the mark does not start, the read returns false without any message.
    const CadReadMark running;
    if (!running.started())
        return false;
    if (path.empty()) {
        // An empty path is refused with code 0 before any file is opened.
        failed(context, { "No Gerber file name was given.", 0 }, path);
        return false;
    }
    CadRefusal refusal;
    // When the bytes are empty, refusal holds the reason.
    const auto bytes = IP_ReadCadFileText(path, refusal);
    if (!bytes) {
        failed(context, refusal, path);
        return false;
    }

    // The progress of the read in status panel 1.
    class Progress : public CadProgress
    {
    public:
        explicit Progress(ImportContext& context)
            : context_(context)
        {
        }
        void status(const std::string& text) override { context_.setStatusText(text); }

    private:
        ImportContext& context_;
    } progress(context);

    GerberReadResult result = readGerber(*bytes, settings, progress);
    if (!result.read) {
        failed(context, result.read.refusal, path);
        return false;
    }
    // The board is committed only after a successful parse, so every failure above leaves target
    // as it was.
    IP_Gerber_CommitBoard(std::move(*result.read.board), path, target);
    // The summary replaces the last progress text.
    context.setStatusText(IP_Gerber_ReadSummary(result.counts, settings));
    const std::string warning = IP_Gerber_FormatWarning(result.counts.file, settings);
    // The warning shows only when IP_Gerber_FormatWarning returned text.
    if (!warning.empty())
        context.showMessage({ warning, {}, MsgIcon::Exclamation, MsgButtons::OK, 1 });
    return true;
}

// The defaults are Imperial units, 2 integers, 3 fractions and "*" as the end of block.
GerberForm::GerberForm(ImportContext& context, BoardModel& target, QWidget* parent)
    : QDialog(parent)
    , context_(context)
    , target_(target)
    , filename_(textBox(this, "txtGerberFilename"))
    , units_(editableCombo(this, "cboGerberUnits",
          { QStringLiteral("Imperial"), QStringLiteral("Metric") }, QStringLiteral("Imperial")))
    , integers_(editableCombo(this, "cboGerberIntegers",
          { QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
              QStringLiteral("5") },
          QStringLiteral("2")))
    , fractions_(editableCombo(this, "cboGerberFractions",
          { QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
              QStringLiteral("5") },
          QStringLiteral("3")))
    , endOfBlock_(textBox(this, "txtGerberEOB", QStringLiteral("*")))
    , apertures_(new QListWidget(this))
    , editDCode_(textBox(this, "txtEditDCode"))
    , editShape_(editableCombo(this, "cboEditShape",
          { QStringLiteral("Round"), QStringLiteral("Square"), QStringLiteral("Rectangle") },
          QString()))
    , editSizeX_(textBox(this, "txtEditSizeX"))
    , editSizeY_(textBox(this, "txtEditSizeY"))
    , saveAperture_(button(this, "cmdSaveAperture", QStringLiteral("Save Aperture")))
{
    setObjectName(QStringLiteral("frmBRGerber"));
    setWindowTitle(QStringLiteral("Read Gerber Plot Data"));
    setModal(true);

    // The file details.
    auto* file = new QGroupBox(QStringLiteral("Gerber File Details"), this);
    file->setObjectName(QStringLiteral("fraGerberFile"));
    auto* browse = button(file, "cmdGerberBrowse", QStringLiteral(">"));
    auto* read = button(file, "cmdReadGerber", QStringLiteral("Read Gerber"));
    auto* close = button(this, "cmdClose", QStringLiteral("Close"));
    auto* fileGrid = new QGridLayout(file);
    fileGrid->addWidget(label(file, QStringLiteral("Gerber Filename")), 0, 0);
    fileGrid->addWidget(filename_, 0, 1, 1, 5);
    fileGrid->addWidget(browse, 0, 6);
    fileGrid->addWidget(label(file, QStringLiteral("Units")), 1, 0);
    fileGrid->addWidget(units_, 1, 1);
    fileGrid->addWidget(label(file, QStringLiteral("Integers")), 1, 2);
    fileGrid->addWidget(integers_, 1, 3);
    fileGrid->addWidget(label(file, QStringLiteral("Fractions")), 1, 4);
    fileGrid->addWidget(fractions_, 1, 5);
    fileGrid->addWidget(label(file, QStringLiteral("Gerber EndBlock")), 2, 0);
    fileGrid->addWidget(endOfBlock_, 2, 1);
    fileGrid->addWidget(read, 2, 5, 1, 2);

    // The aperture table: the list in a fixed-pitch font under its column headings, the edit
    // fields of one row and the buttons.
    auto* list = new QGroupBox(QStringLiteral("Aperture List Details"), this);
    list->setObjectName(QStringLiteral("fraApertureList"));
    QFont fixed(QStringLiteral("Courier New"));
    // The TypeWriter hint keeps a fixed-pitch font when Courier New is missing, so the rows stay
    // under the column headings.
    fixed.setStyleHint(QFont::TypeWriter);
    apertures_->setObjectName(QStringLiteral("lstApertureList"));
    apertures_->setFont(fixed);
    auto* headings = new QLabel(QStringLiteral("DCode  Shape      Size X  Size Y"), list);
    headings->setObjectName(QStringLiteral("lblApertureHeadings"));
    headings->setFont(fixed);
    // The shape combo starts with no selection and empty text until a row is double-clicked.
    editShape_->setCurrentIndex(-1);
    // Save Aperture stays disabled until a double-click fills the edit fields.
    saveAperture_->setEnabled(false);
    auto* loadFromData = button(list, "cmdLoadFromData", QStringLiteral("Load From Data"));
    auto* saveToData = button(list, "cmdSaveToData", QStringLiteral("Save To Data"));
    auto* edits = new QGridLayout;
    edits->addWidget(label(list, QStringLiteral("DCode")), 0, 0);
    edits->addWidget(label(list, QStringLiteral("Shape")), 0, 1);
    edits->addWidget(label(list, QStringLiteral("Size X")), 0, 2);
    edits->addWidget(label(list, QStringLiteral("Size Y")), 0, 3);
    edits->addWidget(editDCode_, 1, 0);
    edits->addWidget(editShape_, 1, 1);
    edits->addWidget(editSizeX_, 1, 2);
    edits->addWidget(editSizeY_, 1, 3);
    auto* listButtons = new QHBoxLayout;
    listButtons->addWidget(saveAperture_);
    listButtons->addStretch();
    listButtons->addWidget(loadFromData);
    listButtons->addWidget(saveToData);
    auto* listLayout = new QVBoxLayout(list);
    listLayout->addWidget(headings);
    listLayout->addWidget(apertures_);
    listLayout->addLayout(edits);
    listLayout->addLayout(listButtons);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(file);
    layout->addWidget(list);
    layout->addLayout(bottom);

    // The form's controls belong to the read the form is part of: what they run is a step of
    // that read.
    const auto on = [this](QPushButton* b, void (GerberForm::*handler)()) {
        // The slot's context object is the form, so the connection ends with the form. The member
        // handler runs through runGuarded while OwnPart lives.
        connect(b, &QPushButton::clicked, this, [this, handler] {
            const ExclusiveRun::OwnPart own;
            runGuarded([this, handler] { (this->*handler)(); });
        });
    };
    on(browse, &GerberForm::cmdGerberBrowse_Click);
    on(read, &GerberForm::cmdReadGerber_Click);
    on(loadFromData, &GerberForm::cmdLoadFromData_Click);
    on(saveAperture_, &GerberForm::cmdSaveAperture_Click);
    on(saveToData, &GerberForm::cmdSaveToData_Click);
    connect(apertures_, &QListWidget::itemDoubleClicked, this, [this] {
        const ExclusiveRun::OwnPart own;
        runGuarded([this] { lstApertureList_DblClick(); });
    });
    // Close only accepts; the menu entry reads boardChanged_ after exec returns.
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    resize(560, 520);
}

GerberSettings GerberForm::settings() const
{
    // The end-of-block text is taken as Latin-1.
    const std::string eob = endOfBlock_->text().toLatin1().toStdString();
    // The integers combo does not go into the settings; only units, fractions and the end of block
    // do.
    return { units_->currentText().toStdString(), fractions_->currentText().toStdString(), eob };
}

void GerberForm::cmdGerberBrowse_Click()
{
    const auto chosen
        = context_.chooseFile({ "Read Gerber Plot Data", "Gerber (*.*)|*.*", "sample.ger" });
    if (chosen)
        filename_->setText(QString::fromStdString(*chosen));
}

void GerberForm::cmdReadGerber_Click()
{
    bool read = false;
    {
        // The wait cursor covers only the read, including the messages it shows, and ends before
        // the list is reloaded.
        const FormBusy busy(*this);
        read = IP_Gerber_ReadFile(context_, filename_->text().toStdString(), settings(), target_);
    }
    if (!read)
        return;
    // boardChanged_ is set before the reload, so it stays true even when the reload finds no
    // D-codes.
    boardChanged_ = true;
    cmdLoadFromData_Click();
}

bool GerberForm::boardHasDCodes()
{
    if (IP_Gerber_BoardHasDCodes(target_.PadTable, target_.Tracks))
        return true;
    // On a board with no D-codes, both Load From Data and Save To Data stop after this message.
    context_.showMessage({ kGerberNoDCodesText, {}, MsgIcon::Information, MsgButtons::OK, 1 });
    return false;
}

void GerberForm::cmdLoadFromData_Click()
{
    if (!boardHasDCodes()) {
        apertures_->clear();
        return;
    }
    // IP_Gerber_AperturesFromData counts here the D-codes it could not list.
    int leftOut = 0;
    std::vector<ApertureEntry> entries;
    {
        const FormBusy busy(*this);
        entries = IP_Gerber_AperturesFromData(target_.PadTable, target_.Tracks, &leftOut);
    }
    // The list is cleared only after the entries are computed, so it is never half built.
    apertures_->clear();
    for (const ApertureEntry& entry : entries)
        apertures_->addItem(QString::fromStdString(IP_Gerber_ApertureRow(entry)));
    // For example, a leftOut of 1 gives "1 D-code of the board data is not listed", and 3 gives "3
    // D-codes … are".
    if (leftOut > 0)
        context_.showMessage({ std::to_string(leftOut)
                + (leftOut == 1 ? " D-code of the board data is" : " D-codes of the board data are")
                + " not listed: the list holds D-codes from 1 to 9999 with sizes from 0 to 32767 "
                  "thou.",
            {}, MsgIcon::Exclamation, MsgButtons::OK, 1 });
}

void GerberForm::lstApertureList_DblClick()
{
    // currentItem is null when the list is empty or nothing is selected.
    const QListWidgetItem* item = apertures_->currentItem();
    if (!item)
        return;
    const ApertureEditFields fields = IP_Gerber_EditFieldsOfRow(item->text().toStdString());
    editDCode_->setText(QString::fromStdString(fields.DCode));
    editShape_->setCurrentText(QString::fromStdString(fields.Shape));
    editSizeX_->setText(QString::fromStdString(fields.SizeX));
    editSizeY_->setText(QString::fromStdString(fields.SizeY));
    saveAperture_->setEnabled(true);
}

void GerberForm::cmdSaveAperture_Click()
{
    const ApertureRowResult result = IP_Gerber_RowFromEditFields(
        { editDCode_->text().toStdString(), editShape_->currentText().toStdString(),
            editSizeX_->text().toStdString(), editSizeY_->text().toStdString() });
    // On a failed conversion the edit fields and the Save Aperture button stay as they are.
    if (!result.row) {
        // The row stays as it was, and the edit can be mended and saved again.
        context_.showMessage({ result.message, {}, MsgIcon::Exclamation, MsgButtons::OK, 1 });
        return;
    }
    // The selected row is removed and the new row is appended, so an edited row moves to the end.
    // With no row selected the row is only added. takeItem hands over ownership, hence the delete.
    if (const int selected = apertures_->currentRow(); selected >= 0)
        delete apertures_->takeItem(selected);
    apertures_->addItem(QString::fromStdString(*result.row));
    // Each save needs a new double-click, so one edit cannot replace a second row.
    saveAperture_->setEnabled(false);
}

void GerberForm::cmdSaveToData_Click()
{
    if (!boardHasDCodes())
        return;
    // The rows are gathered before the busy cursor, and Save To Data applies all of them at once.
    const std::vector<std::string> rows = apertureRows();
    {
        const FormBusy busy(*this);
        IP_Gerber_ApplyApertureRows(rows, target_.PadTable, target_.Tracks);
    }
    // An empty list changes nothing in boardChanged_. For example, with 3 rows, row 2, the last,
    // is selected.
    if (!rows.empty()) {
        apertures_->setCurrentRow(static_cast<int>(rows.size()) - 1);
        boardChanged_ = true;
    }
}

std::vector<std::string> GerberForm::apertureRows() const
{
    std::vector<std::string> rows;
    rows.reserve(static_cast<std::size_t>(apertures_->count()));
    for (int i = 0; i < apertures_->count(); ++i)
        rows.push_back(apertures_->item(i)->text().toStdString());
    return rows;
}

bool mnuMDI_GerberPlotData_Click(ImportContext& context)
{
    // The form always works on gBoardModel. The result is boardChanged_ after the modal loop ends,
    // whichever way the form was closed.
    GerberForm form(context, gBoardModel, context.dialogParent());
    form.exec();
    return form.boardChanged();
}

} // namespace ktv
