// The automation class on a private session bus (the test runs under dbus-run-session) with the
// simulated station: a client on its own bus connection switches the external mode, moves the
// gantry, runs Test All and stops it, and has the signature file written; the interface's
// introspection is the contract kept in the repository.
#include "automation_station.h"

#include "app/main_window_keys.h"
#include "app/signature_csv.h"
#include "database/board_query.h"
#include "platform/command_action.h"
#include "prober/prober.h"
#include "station_window_support.h"
#include "viewcore/view_context.h"

#include <QDBusMessage>
#include <QDomDocument>
#include <QFile>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

namespace ktv
{
namespace
{

    // The methods of the automation class, in the order of its interface.
    const std::vector<std::string> kMethods = { "Home", "Align", "MoveToPad",
        "ExternalInstrumentsEnabled", "EnableDisableExternalInstruments", "MoveToXY", "MoveZ",
        "MoveToTestPoint", "ProbeOffset", "TouchZ", "ParkZ", "ProbeUpDown", "SwitchCamera",
        "TakeCameraSnapshot", "GetXYZ", "SetSwitchableCommons", "ProbeRotate", "SetLaserPointer",
        "RFTouchZ", "GetActualAngle", "RFParkZ", "RFMoveZ", "Open_KTVDatabase", "Prober_FastHome",
        "Prober_ParkPosition", "Save_Snapshot", "TL_TestAll", "ProberAutoAlign",
        "TestAll_AutoAlign", "TL_StopTest", "PrintReport", "PrintSignatures",
        "PrintSignaturesPassedToPdf", "PrintSignaturesFailedToPdf", "PrintSignaturesAllToPdf",
        "RetestOnFail", "ReadBarcode", "TuneBarcode", "FocusTuneBarcode", "SwitchLedRingsOnOff",
        "ImportCriticalNets", "TestCnt" };

    using test::errorNumber;
    using test::errorOf;

    // Adds nothing to the automation station fixture; each test publishes the automation class and
    // talks to it through client_.
    class Automation : public test::AutomationStation
    {
    };

    // ------------------------------------------------------------------- the interface itself

    TEST_F(Automation, IntrospectionListsEveryMethodAndEqualsTheContractInTheRepository)
    {
        // The third argument sends the call to the standard Introspectable interface instead of
        // the automation one.
        const QDBusMessage reply = client_.call(QStringLiteral("Introspect"), {},
            QStringLiteral("org.freedesktop.DBus.Introspectable"));
        ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << errorOf(reply);
        // Methods with their arguments (direction, type) in order, as one line each.
        auto describe = [](const QString& xml) {
            // Reads the introspection XML and keeps only the automation interface. Each method
            // becomes one line, "Name( direction:type:name ... )", with its arguments in order,
            // and "Name( )" when it has none.
            QDomDocument document;
            EXPECT_TRUE(bool(document.setContent(xml)));
            std::vector<std::string> methods;
            const QDomNodeList interfaces = document.elementsByTagName(QStringLiteral("interface"));
            for (int i = 0; i < interfaces.count(); ++i) {
                const QDomElement interface = interfaces.at(i).toElement();
                // Other interfaces in the same XML, such as the standard ones, are skipped.
                if (interface.attribute(QStringLiteral("name"))
                    != QLatin1String(kAutomationInterface))
                    continue;
                for (QDomElement m = interface.firstChildElement(QStringLiteral("method"));
                     !m.isNull(); m = m.nextSiblingElement(QStringLiteral("method"))) {
                    std::string line = m.attribute(QStringLiteral("name")).toStdString() + "(";
                    for (QDomElement a = m.firstChildElement(QStringLiteral("arg")); !a.isNull();
                         a = a.nextSiblingElement(QStringLiteral("arg")))
                        line += " " + a.attribute(QStringLiteral("direction")).toStdString() + ":"
                            + a.attribute(QStringLiteral("type")).toStdString() + ":"
                            + a.attribute(QStringLiteral("name")).toStdString();
                    methods.push_back(line + " )");
                }
            }
            return methods;
        };
        // The first reply argument is the introspection XML as a string.
        const std::vector<std::string> live = describe(reply.arguments().value(0).toString());
        std::vector<std::string> names;
        // The part before '(' is the method name, and the names are compared with kMethods in
        // order, so adding or reordering a method fails here.
        for (const std::string& line : live)
            names.push_back(line.substr(0, line.find('(')));
        EXPECT_EQ(names, kMethods);

        // The contract kept in the source tree must match the live interface line for line,
        // argument names, directions and types included.
        QFile contract(QStringLiteral(KTV_SOURCE_DIR "/src/app/KTV730.ExternalInstruments.xml"));
        ASSERT_TRUE(contract.open(QIODevice::ReadOnly));
        EXPECT_EQ(describe(QString::fromUtf8(contract.readAll())), live);
    }

    // ------------------------------------------------------------------------------ the mode

    TEST_F(Automation, TheModeTogglesLocksTheOperatorsControlsAndSwitchesTheRelayMatrix)
    {
        // The mode is off when each test starts, since the fixture sets it to 0.
        EXPECT_EQ(ok(QStringLiteral("ExternalInstrumentsEnabled")).value(0).toBool(), false);
        enterExternalMode();
        EXPECT_EQ(ok(QStringLiteral("ExternalInstrumentsEnabled")).value(0).toBool(), true);
        // The probe on the external-instrument path with all four commons; the testing lamp lit.
        sim::LampState lamp = lamps();
        // comAP lit means the probe is routed to the external-instrument path.
        EXPECT_TRUE(lamp.comAP);
        EXPECT_TRUE(lamp.com[0] && lamp.com[1] && lamp.com[2] && lamp.com[3]);
        EXPECT_TRUE(lamp.operate);
        // Only the mode's own button is left to the operator.
        for (QAction* button : window_->mainToolbar()->actions()) {
            // Separators and the "place" key are skipped. Every other toolbar button must be
            // disabled, except the button of the mode itself.
            if (button->isSeparator() || toolbarKey(button) == QLatin1String("place"))
                continue;
            EXPECT_EQ(button->isEnabled(),
                toolbarKey(button) == QLatin1String("MDI_External_Instruments"))
                << toolbarKey(button).toStdString();
        }
        for (QAction* menu : window_->menuBar()->actions())
            EXPECT_FALSE(menu->isEnabled()) << menu->text().toStdString();
        // The test list view is locked as well.
        EXPECT_FALSE(window_->childView(QStringLiteral("frmBRTestList"))->isEnabled());

        // The operator leaves the mode with the button.
        QAction* button = ktv::toolbarButton(
            window_->mainToolbar(), QStringLiteral("MDI_External_Instruments"));
        ASSERT_NE(button, nullptr);
        // Triggering the mode's own button turns the mode off, as the operator would.
        button->trigger();
        EXPECT_EQ(gExternalInstrumentsMode, 0);
        EXPECT_EQ(ok(QStringLiteral("ExternalInstrumentsEnabled")).value(0).toBool(), false);
        lamp = lamps();
        // Leaving the mode drops the external-instrument path while all four commons stay on.
        EXPECT_FALSE(lamp.comAP);
        EXPECT_TRUE(lamp.com[0] && lamp.com[1] && lamp.com[2] && lamp.com[3]);
        EXPECT_TRUE(window_->childView(QStringLiteral("frmBRTestList"))->isEnabled());
        // Only the first menu is checked as being enabled again.
        EXPECT_TRUE(window_->menuBar()->actions().front()->isEnabled());
        EXPECT_TRUE(messages_.shown().empty()) << messages_.texts().front();
    }

    TEST_F(Automation, WithTheModeOffAMoveDoesNothingAndSaysSo)
    {
        // The gantry position before the two refused moves; it must be the same after them.
        const auto before = test::gantryPosition(sim());
        const QDBusMessage reply = client_.call(
            QStringLiteral("MoveToPad"), { QStringLiteral("U1"), QStringLiteral("1") });
        // A refusal carries both a named D-Bus error and the error number at the start of its
        // text.
        EXPECT_EQ(
            reply.errorName().toStdString(), "KTV730.ExternalInstruments.Error.NotInExternalMode");
        EXPECT_EQ(errorNumber(reply), automation::kErrNotInExternalMode);
        const QDBusMessage xy = client_.call(QStringLiteral("MoveToXY"), { 100, 50 });
        EXPECT_EQ(errorNumber(xy), automation::kErrNotInExternalMode);
        EXPECT_EQ(test::gantryPosition(sim()), before);
        // And the other way round: a job is opened only outside the mode.
        enterExternalMode();
        // Opening a job is refused in the mode with its own error, kErrExternalModeOn.
        const QDBusMessage open = client_.call(QStringLiteral("Open_KTVDatabase"),
            { QString::fromStdString((jobs_.path() / "Demo.ktv").string()) });
        EXPECT_EQ(errorNumber(open), automation::kErrExternalModeOn);
        EXPECT_TRUE(messages_.shown().empty()) << messages_.texts().front();
    }

    // ---------------------------------------------------------------------------- the moves

    TEST_F(Automation, MoveToXYLeavesTheGantryThereInMillimetres)
    {
        enterExternalMode();
        // The coordinates are in millimetres, and the simulated gantry ends up within 0.01 of
        // them.
        ok(QStringLiteral("MoveToXY"), { 100, 50 });
        const auto [x, y] = test::gantryPosition(sim());
        EXPECT_NEAR(x, 100.0, 0.01);
        EXPECT_NEAR(y, 50.0, 0.01);
        const QVariantList xyz = ok(QStringLiteral("GetXYZ"));
        ASSERT_EQ(xyz.size(), 3);
        // GetXYZ answers three integers; x and y are the millimetre values just moved to.
        EXPECT_EQ(xyz[0].toInt(), 100);
        EXPECT_EQ(xyz[1].toInt(), 50);
        EXPECT_EQ(gProberTrackCursor, 0);
        EXPECT_TRUE(messages_.shown().empty()) << messages_.texts().front();
    }

    TEST_F(Automation, MoveToPadFindsThePadOnTheShownLayerAndHandsBackTheSearchedNames)
    {
        enterExternalMode();
        // A name of 25 characters is searched by its first 20; nothing is found.
        QVariantList result = ok(QStringLiteral("MoveToPad"),
            { QStringLiteral("U1xxxxxxxxxxxxxxxxxxxxxxx"), QStringLiteral("1") });
        ASSERT_EQ(result.size(), 3);
        EXPECT_FALSE(result[0].toBool());
        EXPECT_EQ(result[1].toString().toStdString(), "U1xxxxxxxxxxxxxxxxxx");
        EXPECT_EQ(result[2].toString().toStdString(), "1" + std::string(19, ' '));

        // A pad of U1 put on a side of its own: found only while that side is shown.
        std::int32_t pad = kNotFound;
        // Finds the first pad of U1 in the pad table; the loop stops as soon as one is found.
        for (std::int32_t i = 0; i < gPadTable.count() && pad == kNotFound; ++i) {
            if (trimBlanks(gPadTable[std::size_t(i)].Component.view()) == "U1")
                pad = i;
        }
        ASSERT_NE(pad, kNotFound);
        // Access 7 puts this pad on a side of its own. Showing layer 8 hides it, and showing layer
        // 7 lets it be found.
        gPadTable[std::size_t(pad)].Access = 7;
        const PadRecord target = gPadTable[std::size_t(pad)];
        const QString pin = QString::fromStdString(std::string(trimBlanks(target.Pin.view())));
        const LayerCode shown = gBoardViewContext.DisplayLayer;
        gBoardViewContext.DisplayLayer = LayerCode(target.Access + 1);
        result = ok(QStringLiteral("MoveToPad"), { QStringLiteral("U1"), pin });
        ASSERT_EQ(result.size(), 3);
        EXPECT_FALSE(result[0].toBool());
        gBoardViewContext.DisplayLayer = target.Access;
        result = ok(QStringLiteral("MoveToPad"), { QStringLiteral("U1"), pin });
        // The shown layer is restored right after the second call.
        gBoardViewContext.DisplayLayer = shown;
        ASSERT_EQ(result.size(), 3);
        EXPECT_TRUE(result[0].toBool());
        // The found component comes back padded to 20 characters.
        EXPECT_EQ(result[1].toString().toStdString(), "U1" + std::string(18, ' '));
        const auto [x, y] = test::gantryPosition(sim());
        // The gantry stands at the pad, whose table coordinates in mils are converted to
        // millimetres.
        EXPECT_NEAR(x, PRB_MilsToMm(target.X), 0.01);
        EXPECT_NEAR(y, PRB_MilsToMm(target.Y), 0.01);
        EXPECT_TRUE(messages_.shown().empty()) << messages_.texts().front();
    }

    TEST_F(Automation, ValuesOutsideTheirRangeAreRefusedWithoutTouchingTheMachine)
    {
        enterExternalMode();
        // Each value is one past the method's range: ProbeUpDown -1 and 2, SwitchCamera 2, and
        // SetSwitchableCommons 0 and 16, sent as short. The signature methods get a relative path
        // or a bare file name.
        for (const auto& [method, value] :
            std::vector<std::pair<QString, QVariant>> { { QStringLiteral("ProbeUpDown"), -1 },
                { QStringLiteral("ProbeUpDown"), 2 }, { QStringLiteral("SwitchCamera"), 2 },
                { QStringLiteral("SetSwitchableCommons"), QVariant::fromValue<short>(0) },
                { QStringLiteral("SetSwitchableCommons"), QVariant::fromValue<short>(16) },
                { QStringLiteral("PrintSignatures"), QStringLiteral("relative/file.csv") },
                { QStringLiteral("PrintSignaturesAllToPdf"), QStringLiteral("pages.pdf") } }) {
            const QDBusMessage reply = client_.call(method, { value });
            EXPECT_EQ(errorNumber(reply), automation::kErrInvalidArgument)
                << method.toStdString() << " " << value.toString().toStdString() << " "
                << errorOf(reply);
        }
        // The commons kept their routing.
        EXPECT_TRUE(lamps().comAP);
        EXPECT_TRUE(messages_.shown().empty()) << messages_.texts().front();
    }

    // ---------------------------------------------------------------------------- test runs

    TEST_F(Automation, ATestAllStartedByAClientReportsItsRealResultAndOtherCallsAreBusyMeanwhile)
    {
        // The components are learnt first, so that this run tests them; each row then reads "4".
        learnAll();
        enterExternalMode();
        // While the run is on: the busy error for a move; the reading calls and the mode switch
        // served (the run goes on whichever way the mode is switched).
        int yields = 0;
        QDBusMessage duringMove, duringEnabled, duringModeOff, duringModeOn;
        // On the third call of the hook, four calls are made from inside the run. Their replies
        // are kept and checked after the run.
        setComponentTestYield([&] {
            if (++yields != 3)
                return;
            duringMove = client_.call(QStringLiteral("MoveToXY"), { 10, 10 });
            duringEnabled = client_.call(QStringLiteral("ExternalInstrumentsEnabled"));
            duringModeOff = client_.call(QStringLiteral("EnableDisableExternalInstruments"));
            duringModeOn = client_.call(QStringLiteral("EnableDisableExternalInstruments"));
        });
        QVariantList result = ok(QStringLiteral("TL_TestAll"));
        setComponentTestYield({});
        ASSERT_EQ(result.size(), 1);
        EXPECT_TRUE(result[0].toBool());
        // The busy refusal has both its number and its own error name.
        EXPECT_EQ(errorNumber(duringMove), automation::kErrBusy) << errorOf(duringMove);
        EXPECT_EQ(duringMove.errorName().toStdString(), "KTV730.ExternalInstruments.Error.Busy");
        EXPECT_EQ(duringEnabled.type(), QDBusMessage::ReplyMessage) << errorOf(duringEnabled);
        EXPECT_TRUE(duringEnabled.arguments().value(0).toBool());
        EXPECT_EQ(duringModeOff.type(), QDBusMessage::ReplyMessage) << errorOf(duringModeOff);
        EXPECT_EQ(duringModeOn.type(), QDBusMessage::ReplyMessage) << errorOf(duringModeOn);
        // Switched off and on again during the run, the mode is on at the end.
        EXPECT_EQ(gExternalInstrumentsMode, -1);
        EXPECT_EQ(rowStatus(),
            (std::map<std::string, std::string> { { "R1", "4" }, { "U1", "4" }, { "U2", "4" } }));
        // The run came and went without unlocking the operator's menus.
        for (QAction* menu : window_->menuBar()->actions())
            EXPECT_FALSE(menu->isEnabled()) << menu->text().toStdString();

        // A fault on the bench: the run reports it.
        bench_->addFault({ sim::FaultKind::Open, "U1", "3" });
        // The same run with U1 pin 3 open fails, and U1's row reads "5".
        result = ok(QStringLiteral("TL_TestAll"));
        ASSERT_EQ(result.size(), 1);
        EXPECT_FALSE(result[0].toBool());
        EXPECT_EQ(rowStatus()["U1"], "5");
        EXPECT_TRUE(messages_.shown().empty()) << messages_.texts().front();
    }

    TEST_F(Automation, TL_StopTestFromASecondCallStopsTheClientsRun)
    {
        learnAll();
        enterExternalMode();
        int yields = 0;
        QDBusMessage stop;
        // The stop comes from a second call made on the fourth call of the hook, while the
        // client's TL_TestAll is still waiting for its reply.
        setComponentTestYield([&] {
            if (++yields == 4)
                stop = client_.call(QStringLiteral("TL_StopTest"));
        });
        const QVariantList result = ok(QStringLiteral("TL_TestAll"));
        setComponentTestYield({});
        EXPECT_EQ(stop.type(), QDBusMessage::ReplyMessage) << errorOf(stop);
        ASSERT_EQ(result.size(), 1);
        // Stopped before its end: not a pass.
        EXPECT_FALSE(result[0].toBool());
        // After the stop, every run flag is back to idle: the run is not active, the registry is
        // not gated, the window has no test run, and gBusyTesting and gProbeDown are 0.
        EXPECT_EQ(gStopTest, -1);
        EXPECT_FALSE(list_->runActive());
        EXPECT_FALSE(registry_.gated());
        EXPECT_FALSE(window_->testRunActive());
        EXPECT_EQ(gBusyTesting, 0);
        EXPECT_EQ(gProbeDown, 0);
        // Served again once the run has ended.
        EXPECT_EQ(ok(QStringLiteral("GetXYZ")).size(), 3);
    }

    // --------------------------------------------------------------------- the signature file

    void setSlot(SignatureSlot& slot, std::int16_t range, std::int16_t frequency,
        std::int16_t state, std::int16_t deviation, std::uint8_t current)
    {
        // Fills one slot. Every sample of its current curve gets the same value, so the mean
        // difference from a flat reference is just the gap between the two values.
        slot.RangeBitmask = range;
        slot.FrequencyBitmask = frequency;
        slot.Reference.SetupState = state;
        slot.Reference.Deviation = deviation;
        slot.Reference.CurrentCurve.fill(current);
    }

    // Two test points: one learnt and one tested slot on the first, a slot still to learn on the
    // second and a failed one; an open-circuit reference for Logic at Medium.
    void fillSignatureFixture(BoardModel& model, OCReferenceTable& table)
    {
        // Both are reset first, so the fixture does not depend on what the globals held before.
        model = BoardModel {};
        TestPointRecord tp;
        tp.Component = "U1";
        tp.Pin = "1";
        tp.NetName = "VCC";
        tp.Tolerance = 5;
        setSlot(tp.Slot[0], kRangeLogic, kFrequencyMedium, kSetupLearnt, 5, 120);
        setSlot(tp.Slot[1], kRangeLow, kFrequencyLow, kSetupPass, -3, 4);
        model.TestPointTable.append(tp);
        TestPointRecord second;
        second.Component = "R12";
        second.Pin = "2";
        second.NetName = "GND";
        second.Tolerance = 5;
        setSlot(second.Slot[0], kRangeHigh, kFrequencyHigh, kSetupLearn, 0, 0);
        setSlot(second.Slot[2], kRangeJunction, kFrequencyLow, kSetupFail, 7, 9);
        model.TestPointTable.append(second);
        table = {};
        // Entry 3 is the only reference set; every other range and frequency has a zero curve.
        table[3].Range = kRangeLogic;
        table[3].Frequency = kFrequencyMedium;
        table[3].Curve.fill(118);
    }

    TEST_F(Automation, SignaturePagesOfTheTestListGoToAPdfFile)
    {
        enterExternalMode();
        const auto file = jobs_.path() / "pages.pdf";
        ok(QStringLiteral("PrintSignaturesAllToPdf"), { QString::fromStdString(file.string()) });
        std::ifstream written(file, std::ios::binary);
        std::string head(5, '\0');
        ASSERT_TRUE(written.read(head.data(), 5));
        EXPECT_EQ(head, "%PDF-");
    }

    TEST_F(Automation, PrintSignaturesWritesTheGoldenFileOfAFixture)
    {
        // The fixture is loaded into the station's globals, so PrintSignatures writes it; the
        // reference table is cleared at the end of the test.
        fillSignatureFixture(gBoardModel, gOCReferenceTable);
        enterExternalMode();
        const auto file = jobs_.path() / "results" / "signatures.csv";
        ok(QStringLiteral("PrintSignatures"), { QString::fromStdString(file.string()) });
        std::ifstream written(file, std::ios::binary);
        std::ifstream golden(
            std::string(KTV_FIXTURES_DIR) + "/automation/signatures.csv", std::ios::binary);
        ASSERT_TRUE(written && golden);
        std::stringstream a, b;
        a << written.rdbuf();
        b << golden.rdbuf();
        // The written file must match the golden fixture byte for byte.
        EXPECT_EQ(a.str(), b.str());
        // No temporary file is left beside it.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(file.parent_path()),
                      std::filesystem::directory_iterator()),
            1);

        // A folder whose parent is missing fails the call with the file error.
        const auto deep = jobs_.path() / "no" / "such" / "signatures.csv";
        // One missing folder ("results") is created, but two missing levels fail with
        // kErrFileAccess.
        const QDBusMessage reply = client_.call(
            QStringLiteral("PrintSignatures"), { QString::fromStdString(deep.string()) });
        EXPECT_EQ(errorNumber(reply), automation::kErrFileAccess) << errorOf(reply);
        gOCReferenceTable = {};
    }

    // ----------------------------------------------------------- the signature file, plainly

    TEST(SignatureCsv, VerdictContactAndFieldWidths)
    {
        BoardModel model;
        OCReferenceTable table;
        fillSignatureFixture(model, table);
        const std::vector<SignatureCsvRow> rows = signatureCsvRows(model.TestPointTable, table);
        // Four slots are filled but only three rows come out. The slot still to learn gives no
        // row, and the rows follow the order of the test points and their slots.
        ASSERT_EQ(rows.size(), 3u);
        // Deviation 5 against tolerance 5 passes; 7 fails, whatever the set-up state says.
        EXPECT_EQ(rows[0].Verdict, "PASS");
        EXPECT_EQ(rows[2].Verdict, "FAIL");
        // 120 against the reference 118: a mean difference of 2, no contact. 4 against no
        // reference (a zero curve): 4, no contact; 9 against none: contact.
        EXPECT_FALSE(rows[0].Contact);
        EXPECT_FALSE(rows[1].Contact);
        EXPECT_TRUE(rows[2].Contact);
        // By these numbers, a mean difference of 5 or more counts as a difference, and 4 or less
        // does not. For example, 5 against the zero curve of Medium at High counts, and so does
        // 123 against 118.
        SignatureCurve curve {};
        curve.fill(5);
        EXPECT_TRUE(SignatureDifference(curve, kRangeMedium, kFrequencyHigh, table));
        curve.fill(123);
        EXPECT_TRUE(SignatureDifference(curve, kRangeLogic, kFrequencyMedium, table));
        // Only samples 0 to 99 count.
        curve.fill(118);
        // Sample 100 is outside the samples that count, so 255 there leaves the difference at 0.
        curve[100] = 255;
        EXPECT_FALSE(SignatureDifference(curve, kRangeLogic, kFrequencyMedium, table));

        // The text starts with the header, and each line ends in CRLF.
        const std::string text = signatureCsvText(rows);
        EXPECT_EQ(text.substr(0, text.find("\r\n")), kSignatureCsvHeader);
        // The line of the second slot of U1. Component and pin are padded to 20 characters and the
        // net to 50, followed by the deviation, the range, the frequency and the contact as
        // "False".
        EXPECT_NE(text.find("U1" + std::string(18, ' ') + ",1" + std::string(19, ' ') + ",PASS,VCC"
                      + std::string(47, ' ') + ",-3,Low,Low,False\r\n"),
            std::string::npos);
        // With no rows, the text is the header line alone.
        EXPECT_EQ(signatureCsvText({}), std::string(kSignatureCsvHeader) + "\r\n");
    }

    TEST(SignatureCsv, AnEmptyNameWritesNothingAndAFileIsReplacedWhole)
    {
        test::TempFolder folder;
        std::string error;
        // An empty path succeeds and writes nothing.
        EXPECT_TRUE(WriteSignatureCsv({}, {}, error));
        const auto file = folder.path() / "s.csv";
        // The old content is longer than the new text, so any leftover tail would show in the
        // comparison below.
        std::ofstream(file) << "old content that is longer than the new file\n";
        ASSERT_TRUE(WriteSignatureCsv(file, {}, error)) << error;
        std::ifstream in(file, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        EXPECT_EQ(s.str(), std::string(kSignatureCsvHeader) + "\r\n");
    }

} // namespace
} // namespace ktv
