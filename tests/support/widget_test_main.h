#pragma once

#include <QApplication>
#include <QStandardPaths>
#include <QTest>

// Like QTEST_MAIN for a test of widgets that run no page: at 96 dpi, with the user's own settings
// kept out of reach.
#define QUORLIN_WIDGET_TEST_MAIN(TestObject)                                                                           \
    int main(int argc, char *argv[])                                                                                   \
    {                                                                                                                  \
        QStandardPaths::setTestModeEnabled(true);                                                                      \
        QApplication app(argc, argv);                                                                                  \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                                       \
        TestObject test;                                                                                               \
        return QTest::qExec(&test, argc, argv);                                                                        \
    }
