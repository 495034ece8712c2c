// The splash window frmBRSplash: shown modally while the hardware starts. It runs the start-up
// work given to it once it is on the screen and closes itself when that is done.
#pragma once

#include <QDialog>

#include <functional>

class QLabel;

namespace ktv
{

class SplashWindow : public QDialog
{
    Q_OBJECT
public:
    // `work` runs once, when the window shows; `versionText` is the second line.
    SplashWindow(std::function<void()> work, const QString& versionText, QWidget* parent = nullptr);

    // Shows the window modally, runs the work and closes the window; returns when it has closed.
    void run();

protected:
    // The splash cannot be closed by the operator: it closes itself when the work is done.
    void reject() override { }

private:
    void Form_Activate();

    std::function<void()> work_;
    QString versionText_;
    QLabel* lblSplashMessage_ = nullptr;
    QLabel* lblSplashVersionMessage_ = nullptr;
};

} // namespace ktv
