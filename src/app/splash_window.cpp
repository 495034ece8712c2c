/*
 * A splash dialog that paints its own picture and shows it with a fixed message and the version
 * line. run() then calls the start-up work synchronously, and the dialog accepts itself once the
 * work returns. Its reject is empty, so the end of the work is the only way it closes.
 */
#include "app/splash_window.h"

#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QVBoxLayout>

#include <cmath>

namespace ktv
{

namespace
{

    // The splash picture: the program's name over a dark blue band with a probe's trace.
    QPixmap splashPicture()
    {
        // A fixed 480 by 220 picture; the label takes the pixmap's size, so the window is laid out
        // around it.
        QPixmap picture(480, 220);
        QPainter p(&picture);
        QLinearGradient band(0, 0, 0, picture.height());
        band.setColorAt(0, QColor(16, 40, 96));
        band.setColorAt(1, QColor(6, 14, 40));
        p.fillRect(picture.rect(), band);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(80, 200, 120), 3));
        QPainterPath trace;
        trace.moveTo(30, 170);
        for (int x = 30; x <= 450; x += 6)
            trace.lineTo(x, 170 - 28 * std::sin((x - 30) / 40.0) * std::exp(-(x - 30) / 300.0));
        p.drawPath(trace);
        QFont title = p.font();
        title.setPointSize(40);
        title.setBold(true);
        p.setFont(title);
        p.setPen(Qt::white);
        p.drawText(QRect(0, 20, picture.width(), 90), Qt::AlignCenter, QStringLiteral("KTV730"));
        return picture;
    }

} // namespace

SplashWindow::SplashWindow(std::function<void()> work, const QString& versionText, QWidget* parent)
    : QDialog(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
    , work_(std::move(work))
    , versionText_(versionText)
{
    setObjectName(QStringLiteral("frmBRSplash"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 8);
    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("picSplash"));
    picture->setPixmap(splashPicture());
    layout->addWidget(picture);
    lblSplashMessage_ = new QLabel(this);
    lblSplashMessage_->setObjectName(QStringLiteral("lblSplashMessage"));
    lblSplashVersionMessage_ = new QLabel(this);
    lblSplashVersionMessage_->setObjectName(QStringLiteral("lblSplashVersionMessage"));
    for (QLabel* line : { lblSplashMessage_, lblSplashVersionMessage_ }) {
        // Plain text, so a version string is never read as rich-text markup.
        line->setTextFormat(Qt::PlainText);
        line->setAlignment(Qt::AlignCenter);
        layout->addWidget(line);
    }
}

void SplashWindow::run()
{
    setWindowModality(Qt::ApplicationModal);
    show();
    Form_Activate();
}

void SplashWindow::Form_Activate()
{
    lblSplashMessage_->setText(QStringLiteral("Initialising - Please Wait...."));
    lblSplashVersionMessage_->setText(versionText_);
    // repaint paints at once instead of queuing a paint, so the message and version are on screen
    // before work_ starts.
    repaint();
    // The work yields to the event loop while it waits for the hardware (the motion library's
    // message pump), so the splash keeps painting.
    if (work_)
        work_();
    // accept hides the window once the work returns, which also lets run() return.
    accept();
}

} // namespace ktv
