#pragma once
// Included first in a unit that compiles several test files together: each
// file's QTEST_MAIN, QTEST_GUILESS_MAIN or KINO_TEST_MAIN_UNDER then
// registers its test by the file's name instead of defining main(), and
// test_group_main.cpp runs the one named on its command line.
#include <QtTest>

namespace KinoTestGroup {
using TEntry = int (*)(int argc, char* argv[]);
// File: the test file's path (__FILE__); the test is known by its base name.
bool Register(const char* File, TEntry Entry);
} // namespace KinoTestGroup

#undef QTEST_MAIN_WRAPPER
#define QTEST_MAIN_WRAPPER(TestObject, ...)                                                        \
    static int KinoTestEntry_##TestObject(int argc, char* argv[]) {                                \
        QT_PREPEND_NAMESPACE(QTest::Internal::callInitMain)<TestObject>();                         \
        __VA_ARGS__                                                                                \
        TestObject tc;                                                                             \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&tc, argc, argv);                                                      \
    }                                                                                              \
    static const bool KinoTestRegistered_##TestObject =                                            \
        KinoTestGroup::Register(__FILE__, KinoTestEntry_##TestObject);
