#pragma once

#include "search/webengine_setup.h"

#include <QApplication>
#include <QStandardPaths>
#include <QTest>

// Like QTEST_MAIN, with Chromium's switches set before the application exists and the user's own
// settings kept out of reach.
#define QUORLIN_TEST_MAIN(TestObject) QUORLIN_TEST_MAIN_WITH_SWITCHES(TestObject, "")

// The same, with switches of the test's own for Chromium (such as host resolver rules).
#define QUORLIN_TEST_MAIN_WITH_SWITCHES(TestObject, switches)                                                          \
    int main(int argc, char *argv[])                                                                                   \
    {                                                                                                                  \
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", qgetenv("QTWEBENGINE_CHROMIUM_FLAGS") + " " + (switches));               \
        quorlin::PrepareWebEngine();                                                                                   \
        QStandardPaths::setTestModeEnabled(true);                                                                      \
        QApplication app(argc, argv);                                                                                  \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                                       \
        TestObject test;                                                                                               \
        return QTest::qExec(&test, argc, argv);                                                                        \
    }
