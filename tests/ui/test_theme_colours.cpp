#include "tests/support/theme_palettes.h"
#include "tests/support/widget_test_main.h"
#include "ui/theme_colours.h"

#include <QLabel>
#include <QVBoxLayout>

using namespace quorlin;

class TestThemeColours : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A problem stays readable on the window it is told in, and when the desktop's theme changes
    // while the window is open.
    void problemFollowsTheTheme_data()
    {
        QTest::addColumn<bool>("darkFirst");
        QTest::newRow("light, then dark") << false;
        QTest::newRow("dark, then light") << true;
    }

    void problemFollowsTheTheme()
    {
        QFETCH(bool, darkFirst);
        ApplicationPalette first(ThemePalette(darkFirst));
        QWidget window;
        auto *problem = new QLabel(QStringLiteral("That did not work."), &window);
        (new QVBoxLayout(&window))->addWidget(problem);
        ShowAsProblem(problem);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const auto readable = [problem] {
            const QPalette &colours = problem->palette();
            return ContrastRatio(colours.color(problem->foregroundRole()), colours.color(QPalette::Window)) >= 4.5;
        };
        QVERIFY(readable());
        const QColor before = problem->palette().color(problem->foregroundRole());

        // The new palette reaches the windows in a turn of the event loop.
        ApplicationPalette then(ThemePalette(!darkFirst));
        QTRY_COMPARE(problem->palette().color(problem->foregroundRole()), ProblemColour(ThemePalette(!darkFirst)));
        QVERIFY(problem->palette().color(problem->foregroundRole()) != before);
        QVERIFY(readable());
    }
};

QUORLIN_WIDGET_TEST_MAIN(TestThemeColours)
#include "test_theme_colours.moc"
