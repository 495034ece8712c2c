// Test helper: a fresh station folder per test, the station simulator running in this process on a
// free loopback port with a fast clock, and the motion library's PLC address pointing at it.
//
//   class MyTest : public ktv::test::SimFixture {};
//   TEST_F(MyTest, Something) { ... sim().withModel([](ktv::sim::MachineModel& m) { ... }); }
//
// Override simSettings() to change the machine. MotionFixture (motion_fixture.h) adds the motion
// library, started afresh and loaded against the simulator.
#pragma once

#include "simulator/station_simulator.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace ktv::test
{

// Points the motion library at 127.0.0.1:`port` with the given request timeout.
inline void writePlcLinkFile(
    const std::filesystem::path& stationFolder, uint16_t port, int timeoutMs = 2000)
{
    std::ofstream(stationFolder / "kinetrax-plc.ini")
        << "Host=127.0.0.1\nTcpPort=" << port
        << "\nNetId=10.0.0.187.1.1\nAdsPort=801\nTimeoutMs=" << timeoutMs << "\n";
}

class SimFixture : public ::testing::Test
{
protected:
    // A fast clock: one real millisecond is 50 simulated ones.
    virtual sim::SimSettings simSettings()
    {
        sim::SimSettings s;
        s.tcpPort = 0;
        s.timeScale = 50.0;
        return s;
    }

    void SetUp() override
    {
        folder_ = std::make_unique<TempStationFolder>();
        sim_ = std::make_unique<sim::StationSimulator>(simSettings());
        std::string error;
        ASSERT_TRUE(sim_->start(&error)) << error;
        writePlcLinkFile(folder_->station(), sim_->port());
    }

    void TearDown() override
    {
        sim_.reset();
        folder_.reset();
    }

    sim::StationSimulator& sim() { return *sim_; }
    std::filesystem::path stationFolder() const { return folder_->station(); }

private:
    std::unique_ptr<TempStationFolder> folder_;
    std::unique_ptr<sim::StationSimulator> sim_;
};

// A fixture's simulator with the RF head on the Z axis: what the head touches leaves the needle's
// contact input at 0.
template <class Fixture> class WithRFHead : public Fixture
{
protected:
    sim::SimSettings simSettings() override
    {
        sim::SimSettings s = Fixture::simSettings();
        s.rfHeadMounted = true;
        return s;
    }
};

} // namespace ktv::test
