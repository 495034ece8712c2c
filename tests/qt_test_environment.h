// One QApplication for the whole test program: made before the first test and gone after the
// last, before the program's statics are destroyed. Include it in one source file of a test.
#pragma once

#include "platform/station_application.h"

#include <gtest/gtest.h>

#include <memory>

namespace ktv::test
{

class QtEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { application_ = std::make_unique<StationApplication>(argc_, argv_); }
    void TearDown() override { application_.reset(); }

private:
    int argc_ = 1;
    char name_[16] = "ktv_test";
    char* argv_[2] = { name_, nullptr };
    std::unique_ptr<StationApplication> application_;
};

inline ::testing::Environment* const gQtEnvironment
    = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

} // namespace ktv::test
