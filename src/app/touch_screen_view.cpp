/*
 * Builds the modal touch panel and the entry point that shows it. Each picture button runs a
 * command key through the registry under runGuarded, except stop, which sets gStopTest through
 * runStopRequest. The two Test All buttons also set gTouchScreenTestRun to -1, and Close resets it
 * to 0. MDI_TouchScreen_View enables the alignment buttons according to the main toolbar's
 * auto-align button, runs the panel, and then redisplays all views.
 */
#include "app/touch_screen_view.h"

#include "app/job_commands.h"
#include "app/main_window.h"
#include "platform/command_guard.h"
#include "platform/toolbar_images.h"
#include "testlist/run_state.h"

#include <QAction>
#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QToolBar>

#include <functional>
#include <string>

namespace ktv
{

namespace
{

    constexpr int kPictureSize = 184;

    // The button pictures: 0 align, 1 Test All with auto-alignment, 2 Test All, 3 stop.
    QPixmap buttonPicture(int which)
    {
        QPixmap picture(kPictureSize, kPictureSize);
        picture.fill(Qt::transparent);
        QPainter p(&picture);
        p.setRenderHint(QPainter::Antialiasing);
        const QPointF centre(kPictureSize / 2.0, kPictureSize / 2.0);
        // Draws a circle plus two lines that reach 1.4 times the radius each way. For radius 55 at
        // the centre 92, the lines run from 15 to 169, inside the 184 square.
        auto crossHair = [&p](QPointF at, double radius, const QColor& colour) {
            p.setPen(QPen(colour, 8));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(at, radius, radius);
            p.drawLine(at - QPointF(radius * 1.4, 0), at + QPointF(radius * 1.4, 0));
            p.drawLine(at - QPointF(0, radius * 1.4), at + QPointF(0, radius * 1.4));
        };
        // Draws a triangle pointing right. With size 70 at the centre, it spans x 50 to 162 and y
        // 22 to 162.
        auto play = [&p](QPointF at, double size, const QColor& colour) {
            p.setPen(Qt::NoPen);
            p.setBrush(colour);
            p.drawPolygon(QPolygonF({ at + QPointF(-size * 0.6, -size), at + QPointF(size, 0),
                at + QPointF(-size * 0.6, size) }));
        };
        switch (which) {
        case 0:
            crossHair(centre, 55, QColor(40, 120, 200));
            break;
        case 1:
            crossHair(QPointF(62, 62), 36, QColor(40, 120, 200));
            play(QPointF(118, 118), 48, QColor(30, 150, 60));
            break;
        case 2:
            play(centre, 70, QColor(30, 150, 60));
            break;
        // Any value other than 0 to 2 draws the stop square.
        default:
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(200, 40, 40));
            p.drawRoundedRect(QRectF(32, 32, 120, 120), 12, 12);
            break;
        }
        return picture;
    }

} // namespace

TouchScreenView::TouchScreenView(CommandRegistry& registry, bool autoAlignActive, QWidget* parent)
    : QDialog(parent)
    , registry_(registry)
{
    setObjectName(QStringLiteral("frmBRTouchScreenView"));
    setWindowTitle(QStringLiteral("Big Buttons View"));
    setFixedSize(1040, 337); // 15600 x 5055 twips

    // Positions in pixels at 96 dots per inch (twips / 15).
    QPushButton* align = pictureButton("cmdAlign", 40, 0);
    QPushButton* testAllAligned = pictureButton("cmdTestAll_Al", 288, 1);
    QPushButton* testAll = pictureButton("cmdTestAll", 544, 2);
    QPushButton* stop = pictureButton("cmdStopAll", 792, 3);
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("cmdClose"));
    close->setGeometry(304, 240, 417, 73);

    // Tab order: align, Test All, Close, stop, Test All with auto-alignment.
    setTabOrder(align, testAll);
    setTabOrder(testAll, close);
    setTabOrder(close, stop);
    setTabOrder(stop, testAllAligned);

    // Every button runs under the command handler; only the stop runs while the prober moves.
    const auto onClick = [this](QPushButton* button, std::function<void()> handler) {
        connect(button, &QPushButton::clicked, this,
            [handler = std::move(handler)] { runGuarded(handler); });
    };
    onClick(align, [this] { registry_.run(kCmdProberAutoAlign); });
    // A run the program holds back (one is under way) leaves the run's origin as it was.
    const auto startRun = [this](std::string_view key) {
        if (!registry_.canRun(key))
            return;
        // Set before the run command, so the marker is already in place while the run executes.
        gTouchScreenTestRun = -1;
        registry_.run(key);
    };
    onClick(testAllAligned, [startRun] { startRun(kCmdTestAllAutoAlign); });
    onClick(testAll, [startRun] { startRun(kCmdTestAll); });
    // The stop request sets gStopTest to -1 instead of running a command key.
    connect(stop, &QPushButton::clicked, this, [] { runStopRequest([] { gStopTest = -1; }); });
    onClick(close, [this] {
        // Close resets the run origin to 0 before accepting.
        gTouchScreenTestRun = 0;
        accept();
    });

    // Load: centred on the screen, the alignment buttons only where auto-alignment is available.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        // Centred on the screen's full geometry: on a 1920 x 1080 screen at the origin, the panel
        // lands at 440, 371.
        move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
    }
    align->setEnabled(autoAlignActive);
    testAllAligned->setEnabled(autoAlignActive);
}

QPushButton* TouchScreenView::pictureButton(const char* name, int left, int picture)
{
    auto* button = new QPushButton(this);
    button->setObjectName(QString::fromLatin1(name));
    // All four picture buttons share the top edge 24 and the size 209 x 201, holding the 184-pixel
    // picture; only the left edge differs.
    button->setGeometry(left, 24, 209, 201);
    button->setIcon(QIcon(buttonPicture(picture)));
    button->setIconSize(QSize(kPictureSize, kPictureSize));
    return button;
}

bool IsAutoAlignActive(const MainWindow& window)
{
    const QAction* button = toolbarButton(window.mainToolbar(), QStringLiteral("MDI_Auto_Align"));
    // If no button has that name, auto-alignment counts as not active.
    return button && button->isEnabled();
}

void MDI_TouchScreen_View(MainWindow& window, CommandRegistry& registry)
{
    {
        // The panel lives in its own block so it is destroyed before the views are redisplayed.
        // The redisplay runs however the panel was closed.
        TouchScreenView panel(registry, IsAutoAlignActive(window), &window);
        panel.exec();
    }
    registry.run(kCmdDisplayAllViews);
}

} // namespace ktv
