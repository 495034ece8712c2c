// Test fixture: the demonstration board's station (demo_board_station.h) with the automation class
// published on the session bus (the test runs under dbus-run-session), and a client program on a
// connection of its own that calls it as an outside program does.
#pragma once

#include "demo_board_station.h"

#include "app/external_instruments.h"
#include "app/external_instruments_dbus.h"
#include "platform/compat/operator_messages.h"
#include "simulator/station_io.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QEventLoop>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <utility>

namespace ktv::test
{

// A client program: its own connection to the session bus; a call waits for its answer while the
// station's event loop goes on serving.
class Client
{
public:
    Client()
        : bus_(QDBusConnection::connectToBus(
            QDBusConnection::SessionBus, QStringLiteral("automation-test-client")))
    {
    }
    ~Client() { QDBusConnection::disconnectFromBus(QStringLiteral("automation-test-client")); }

    bool connected() const { return bus_.isConnected(); }

    QDBusMessage call(const QString& method, const QVariantList& args = {},
        const QString& interface = QString::fromLatin1(kAutomationInterface))
    {
        QDBusMessage message
            = QDBusMessage::createMethodCall(QString::fromLatin1(kAutomationService),
                QString::fromLatin1(kAutomationPath), interface, method);
        message.setArguments(args);
        // A test run takes its time, and so does an operator.
        QDBusPendingCall pending = bus_.asyncCall(message, 10 * 60 * 1000);
        QDBusPendingCallWatcher watcher(pending);
        QEventLoop loop;
        QObject::connect(&watcher, &QDBusPendingCallWatcher::finished, &loop, &QEventLoop::quit);
        if (!watcher.isFinished())
            loop.exec();
        return watcher.reply();
    }

private:
    QDBusConnection bus_;
};

inline std::string errorOf(const QDBusMessage& reply)
{
    if (reply.type() != QDBusMessage::ErrorMessage)
        return {};
    return (reply.errorName() + QStringLiteral(" ") + reply.errorMessage()).toStdString();
}

// The error number at the start of an error reply's text, or 0 for a success.
inline int errorNumber(const QDBusMessage& reply)
{
    if (reply.type() != QDBusMessage::ErrorMessage)
        return 0;
    return reply.errorMessage().section(QLatin1Char(':'), 0, 0).toInt();
}

// The bytes of a file, empty when there is none.
inline std::string contents(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Passes each message on to the recording one; while the first one is shown, `inBox` runs first,
// as the station serves its event loop while a box is open.
class ServingInBox : public OperatorMessages
{
public:
    ServingInBox(OperatorMessages& next, std::function<void()> inBox)
        : next_(next)
        , inBox_(std::move(inBox))
    {
        setOperatorMessages(this);
    }
    ~ServingInBox() override { setOperatorMessages(&next_); }
    ServingInBox(const ServingInBox&) = delete;
    ServingInBox& operator=(const ServingInBox&) = delete;

    MsgResult show(const OperatorMessage& message) override
    {
        if (auto inBox = std::exchange(inBox_, {}))
            inBox();
        return next_.show(message);
    }

private:
    OperatorMessages& next_;
    std::function<void()> inBox_;
};

class AutomationStation : public DemoBoardStation
{
protected:
    void SetUp() override
    {
        DemoBoardStation::SetUp();
        if (HasFatalFailure())
            return;
        gExternalInstrumentsMode = 0;
        registerExternalInstrumentsCommand(*window_, registry_);
        QString why;
        service_ = publishExternalInstruments(*window_, registry_, &why);
        ASSERT_NE(service_, nullptr) << why.toStdString();
        ASSERT_TRUE(client_.connected());
    }

    void TearDown() override
    {
        gExternalInstrumentsMode = 0;
        DemoBoardStation::TearDown();
    }

    // Calls a method that must succeed and gives its results.
    QVariantList ok(const QString& method, const QVariantList& args = {})
    {
        const QDBusMessage reply = client_.call(method, args);
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage)
            << method.toStdString() << ": " << errorOf(reply);
        return reply.arguments();
    }

    void enterExternalMode()
    {
        ok(QStringLiteral("EnableDisableExternalInstruments"));
        ASSERT_EQ(gExternalInstrumentsMode, -1);
    }

    sim::LampState lamps()
    {
        return sim().withModel([](sim::MachineModel& m) { return sim::lampState(m); });
    }

    Client client_;
    ExternalInstrumentsService* service_ = nullptr;
};

} // namespace ktv::test
