// Saves a picture of the board view with an imported IPC-D-356 board, a test point and a
// selection window dragged over part of it:  boardview_screenshot <file.png>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMouseEvent>
#include <QTimer>
#include <QVBoxLayout>

#include "boardview/board_view_state.h"
#include "boardview/board_view_window.h"
#include "cadimport/common/ui/qt_import_context.h"
#include "cadimport/neutral/ipcd356_reader.h"
#include "database/board_model.h"
#include "platform/compat/operator_messages.h"

namespace
{

struct FixtureImport : ktv::QtImportContext {
    using QtImportContext::QtImportContext;
    std::optional<std::string> chooseFile(const ktv::FileDialogRequest&) override
    {
        return std::string(KTV_FIXTURES_DIR) + "/ipcd356/demo_board.ipc";
    }
};

void mouse(QWidget* w, QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons held)
{
    QMouseEvent event(type, at, w->mapToGlobal(at), button, held, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2)
        return 2;
    const QString out = QString::fromLocal8Bit(argv[1]);
    ktv::ScopedRecordingMessages messages;
    ktv::BoardView view;
    view.resize(1000, 760);
    view.show();
    int rc = 1;
    QTimer::singleShot(200, &view, [&] {
        FixtureImport context(
            nullptr, nullptr, &view, view.findChild<QComboBox*>(QStringLiteral("cboLayer")));
        if (!ktv::IP_IPCD356_ReadNetlist(context)) {
            app.exit(1);
            return;
        }
        view.BV_Display_Extents();
        QWidget* picture = view.picture();
        const ktv::PictureMapping& map = view.boardPicture().mapping();
        // A test point on pin 1 of U1 with its net highlighted, then a window over the resistors.
        view.BV_TestPoint_Mode();
        const QPointF pin = map.point(1000, 2600);
        mouse(picture, QEvent::MouseButtonPress, pin, Qt::LeftButton, Qt::LeftButton);
        mouse(picture, QEvent::MouseButtonRelease, pin, Qt::LeftButton, Qt::NoButton);
        view.BV_Add_TestPoint();
        view.BV_Highlight_FirstNet();
        const QPointF from = map.point(1600, 1650), to = map.point(2400, 1300);
        mouse(picture, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        mouse(picture, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
        mouse(picture, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
        QTimer::singleShot(200, &view, [&] {
            rc = view.grab().save(out) ? 0 : 1;
            // The board view refuses to close, so the loop is ended rather than quit.
            app.exit(rc);
        });
    });
    app.exec();
    return rc;
}
