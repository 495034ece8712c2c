/*
 * Carries out the import steps on the program's Qt widgets. Each widget is held through a
 * QPointer, which turns null when the widget is destroyed, so a step whose widget is gone does
 * nothing. Text meant for widgets goes through fromCp1252. The busy flag kept by setBusy lets the
 * destructor restore the pointer when a read left it set.
 */
#include "cadimport/common/ui/qt_import_context.h"

#include "platform/file_dialogs.h"
#include "platform/main_shell.h"
#include "platform/qt_operator_messages.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QStatusBar>
#include <QStringList>
#include <QWidget>

namespace ktv
{

QtImportContext::QtImportContext(
    QWidget* dialogParent, QStatusBar* statusBar, QWidget* boardView, QComboBox* layerCombo)
    : dialogParent_(dialogParent)
    , statusBar_(statusBar)
    , boardView_(boardView)
    , layerCombo_(layerCombo)
{
}

QtImportContext::~QtImportContext()
{
    if (busy_)
        setBusy(false);
}

QString qtFileFilter(const std::string& filter)
{
    const QStringList parts = fromCp1252(filter).split(QLatin1Char('|'));
    QStringList entries;
    // Parts pair up as a description and its patterns, and ';' between patterns becomes a blank. A
    // description without '(' gets the patterns appended, so "Jig|*.jig;*.txt" becomes "Jig (*.jig
    // *.txt)".
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString& description = parts[i];
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        entries << (description.contains(QLatin1Char('('))
                ? description
                : QStringLiteral("%1 (%2)").arg(description, patterns));
    }
    // A last part without a partner is kept as it stands, unless it is empty.
    if (parts.size() % 2 == 1 && !parts.back().isEmpty())
        entries << parts.back();
    return entries.join(QStringLiteral(";;"));
}

std::optional<std::string> QtImportContext::chooseFile(const FileDialogRequest& request)
{
    // The main window's common dialog: a QFileDialog in the program, scripted in tests.
    return fileDialogs().open({ request.title, request.filter, request.fileName, {} });
}

void QtImportContext::setStatusText(const std::string& text)
{
    // Panel 1 of the main window's status bar, when the main window is there.
    if (MainShell* shell = mainShell()) {
        shell->setStatusText(1, fromCp1252(text));
        return;
    }
    // Without the main shell the context's own status bar is used.
    if (!statusBar_)
        return;
    statusBar_->showMessage(fromCp1252(text));
    // repaint draws the text at once, before control returns to the event loop.
    statusBar_->repaint();
}

void QtImportContext::repaintBoardView()
{
    if (boardView_)
        boardView_->repaint();
}

void QtImportContext::setBusy(bool busy)
{
    busy_ = busy;
    if (!boardView_)
        return;
    if (busy)
        boardView_->setCursor(Qt::WaitCursor);
    else
        boardView_->unsetCursor();
}

void QtImportContext::setLayerList(const std::vector<std::string>& items)
{
    if (!layerCombo_)
        return;
    layerCombo_->clear();
    for (const std::string& item : items)
        layerCombo_->addItem(fromCp1252(item));
    // An empty list leaves the combo empty and with no selection.
    if (layerCombo_->count() > 0)
        layerCombo_->setCurrentIndex(0);
}

void QtImportContext::yieldToEventLoop()
{
    // Events handled here may start another read, which the running mark refuses.
    QCoreApplication::processEvents();
}

} // namespace ktv
