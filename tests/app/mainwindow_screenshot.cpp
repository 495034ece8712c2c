// Saves a picture of the main window with its four views laid out:
//   mainwindow_screenshot <file.png> [menu object name to open]
#include "app/main_window.h"
#include "boardview/board_view_window.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTimer>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Returns 2 when no output file is given, which keeps it apart from 1 for a failed save.
    if (argc < 2)
        return 2;
    const QString out = QString::fromLocal8Bit(argv[1]);
    const QString menuName = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    ktv::MainWindow window;
    window.addChildView(new ktv::BoardView)->show();
    for (const char* name : { "frmKTV_CameraView", "frmBRTestList", "frmKTV_SignatureView" }) {
        auto* view = new QLabel(QString::fromLatin1(name));
        view->setObjectName(QString::fromLatin1(name));
        view->setAlignment(Qt::AlignCenter);
        view->setWindowTitle(QString::fromLatin1(name));
        QMdiSubWindow* sub = window.addChildView(view);
        sub->show();
        // The camera sub-window gets a fixed pixel size before the layout runs, so the default
        // layout places the other views around it.
        if (QString::fromLatin1(name) == QLatin1String("frmKTV_CameraView"))
            sub->resize(322, 242);
    }
    window.resize(1280, 800);
    window.show();
    int rc = 1;
    // The delay lets the window be shown before the layout and the menu switch run.
    QTimer::singleShot(300, &window, [&] {
        window.DefaultLayout();
        // Enables the board view's menus, so the picture shows them as they are when that view is
        // active.
        window.MDI_MenuSwitchHandler(QStringLiteral("frmBRMain"));
        if (QMenu* menu = window.findChild<QMenu*>(menuName)) {
            // Open the menu (and the first submenu level of its path) on the screen, then take
            // the whole screen so that the popups show.
            QList<QMenu*> path;
            // Walks up from the menu to the menu bar and prepends each QMenu on the way, so the
            // path starts at the top-level menu.
            for (QObject* o = menu; o && o != window.menuBar(); o = o->parent()) {
                if (auto* m = qobject_cast<QMenu*>(o))
                    path.prepend(m);
            }
            window.menuBar()->setActiveAction(path.first()->menuAction());
            // The path is captured by copy, and after a short wait each open menu activates the
            // next one of the path.
            QTimer::singleShot(200, &window, [&, path] {
                for (int i = 1; i < path.size(); ++i)
                    path[i - 1]->setActiveAction(path[i]->menuAction());
            });
        }
        QTimer::singleShot(700, &window, [&] {
            // Open popups are separate windows and do not appear in window.grab(), so when a menu
            // was asked for, the screen is grabbed from its origin at the window's size.
            const QPixmap shot = menuName.isEmpty() ? window.grab()
                                                    : QGuiApplication::primaryScreen()->grabWindow(
                                                        0, 0, 0, window.width(), window.height());
            rc = shot.save(out) ? 0 : 1;
            app.quit();
        });
    });
    app.exec();
    // rc is set by the last timer just before the event loop quits, and stays 1 if that timer
    // never ran.
    return rc;
}
