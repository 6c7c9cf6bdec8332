#pragma once
// Tests that run under the program's own application object, which catches
// what a command raises at the event loop and reports it.
#include "ui/AppGuard.h"

#include <QtTest>

inline TGuardedApplication& GuardedApp() {
    return *static_cast<TGuardedApplication*>(QCoreApplication::instance());
}

// QTEST_MAIN with Application (TGuardedApplication or a kind of it) as the
// application object.
#define KINO_TEST_MAIN_UNDER(TestObject, Application)                                              \
    QTEST_MAIN_WRAPPER(TestObject, QTEST_QAPP_SETUP(Application))
