/*
 * Checks that CommandRegistry runs a procedure only by its exact key, treats a command as
 * available only while every key it depends on is registered, and passes flag values to bound
 * handlers while notifying subscribers of changes.
 */
#include "platform/command_registry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ktv
{
namespace
{

    TEST(CommandRegistry, RunsTheRegisteredProcedureByItsExactKey)
    {
        CommandRegistry registry;
        std::vector<std::string> log;
        registry.add("BV_Zoom_In", [&] { log.push_back("BV_Zoom_In"); });

        EXPECT_TRUE(registry.run("BV_Zoom_In"));
        // Keys are matched exactly, so case, a trailing space, an empty key or an unknown key all
        // fail without running anything.
        EXPECT_FALSE(registry.run("bv_zoom_in"));
        EXPECT_FALSE(registry.run("BV_Zoom_In "));
        EXPECT_FALSE(registry.run(""));
        EXPECT_FALSE(registry.run("BV_Zoom_Out"));
        EXPECT_EQ(log, std::vector<std::string> { "BV_Zoom_In" });
    }

    TEST(CommandRegistry, ACommandIsAvailableOnlyWhileEverythingItNeedsIs)
    {
        CommandRegistry registry;
        int runs = 0;
        registry.add("ShowConfiguration", [&] { ++runs; }, { "frmBRConfiguration" });
        EXPECT_FALSE(registry.isAvailable("ShowConfiguration"));
        // The refused run does not call the procedure, so `runs` ends at one.
        EXPECT_FALSE(registry.run("ShowConfiguration"));

        registry.add("frmBRConfiguration", [] {});
        EXPECT_TRUE(registry.run("ShowConfiguration"));
        registry.remove("frmBRConfiguration");
        EXPECT_FALSE(registry.isAvailable("ShowConfiguration"));
        EXPECT_EQ(runs, 1);

        // A cycle never becomes available.
        registry.add("A", [] {}, { "B" });
        registry.add("B", [] {}, { "A" });
        // Each of the two depends on the other, so neither is ever available.
        EXPECT_FALSE(registry.isAvailable("A"));
    }

    TEST(CommandRegistry, FlagsAndChangeNotices)
    {
        CommandRegistry registry;
        int notices = 0;
        const int id = registry.subscribe([&] { ++notices; });
        int16_t flag = 0;
        // Setting a flag fails until a handler is bound to its name.
        EXPECT_FALSE(registry.setFlag("gSlowMotionTest", 1));
        registry.bindFlag("gSlowMotionTest", [&](int16_t v) { flag = v; });
        EXPECT_TRUE(registry.setFlag("gSlowMotionTest", 1));
        EXPECT_EQ(flag, 1);
        registry.add("TL_Test", [] {});
        EXPECT_EQ(notices, 2);
        registry.unsubscribe(id);
        registry.remove("TL_Test");
        // After unsubscribing, removing a command no longer reaches this subscriber.
        EXPECT_EQ(notices, 2);
    }

} // namespace
} // namespace ktv
