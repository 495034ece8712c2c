#include "app/main_window.h"

#include <QMdiArea>

namespace ktv {

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmKTV_MainMDI"));
    setWindowTitle(QStringLiteral("KTV730"));
    auto* area = new QMdiArea(this);
    area->setObjectName(QStringLiteral("mdiArea"));
    setCentralWidget(area);
    resize(1280, 800);
}

}  // namespace ktv
