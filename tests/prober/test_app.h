// Test helper: the one QApplication of a test process, made on first use.
#pragma once

#include <QApplication>

namespace ktv::test
{

inline QApplication& testApp()
{
    static int argc = 1;
    static char name[] = "test_prober";
    static char* argv[] = { name, nullptr };
    static QApplication instance(argc, argv);
    return instance;
}

} // namespace ktv::test
