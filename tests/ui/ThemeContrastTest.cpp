// SPDX-License-Identifier: MIT
// The windows' texts against their backgrounds under a light and a dark theme: every
// text must stay readable whatever palette the desktop hands the program.

#include <QPalette>
#include <QStyle>
#include <QStyleFactory>
#include <algorithm>
#include <cmath>

#include "tests/util/DataHome.h"
#include "tests/util/ProgramFixture.h"

namespace {

// Relative luminance from 0 (black) to 1 (white): the lambda takes each 0..1 channel off the sRGB
// curve, and the three are then weighted, green most and blue least.
double RelativeLuminance(const QColor& colour)
{
    auto channel = [](double value) {
        return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) + 0.0722 * channel(colour.blueF());
}

// The contrast ratio of the web's accessibility guidelines: 1 (none) to 21 (black on white).
double ContrastRatio(const QColor& text, const QColor& background)
{
    // Adding 0.05 to each side keeps a pure black from dividing by zero; luminances 0.2 and 0 give
    // 0.25 / 0.05 = 5, which passes the 4.5 check below.
    const double a = RelativeLuminance(text) + 0.05;
    const double b = RelativeLuminance(background) + 0.05;
    // Larger over smaller makes the order irrelevant, so light text on a dark base is judged the
    // same as dark text on a light base.
    return std::max(a, b) / std::min(a, b);
}

// setColor without a group sets every colour group, so the Active colours read below are these;
// roles left out keep the default palette's.
QPalette DarkPalette()
{
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(0x35, 0x35, 0x35));
    palette.setColor(QPalette::WindowText, QColor(0xee, 0xee, 0xee));
    palette.setColor(QPalette::Base, QColor(0x24, 0x24, 0x24));
    palette.setColor(QPalette::AlternateBase, QColor(0x35, 0x35, 0x35));
    palette.setColor(QPalette::Text, QColor(0xee, 0xee, 0xee));
    palette.setColor(QPalette::Button, QColor(0x35, 0x35, 0x35));
    palette.setColor(QPalette::ButtonText, QColor(0xee, 0xee, 0xee));
    palette.setColor(QPalette::Highlight, QColor(0x2a, 0x82, 0xda));
    palette.setColor(QPalette::HighlightedText, Qt::black);
    return palette;
}

}  // namespace

class ThemeContrastTest : public QObject {
    Q_OBJECT

private slots:
    void textsAreReadable_data();
    void textsAreReadable();
};

void ThemeContrastTest::textsAreReadable_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("light Fusion palette") << false;
    QTest::newRow("dark palette") << true;
}

void ThemeContrastTest::textsAreReadable()
{
    QFETCH(bool, dark);
    // Fusion's standard palette is the same on every desktop, so the light row does not depend on
    // the machine's theme.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setPalette(dark ? DarkPalette() : QApplication::style()->standardPalette());

    DataHome home;
    ProgramFixture program;
    // Computing one case shows the results window, whose text is checked too.
    program.Compute(QStringLiteral("25"), QStringLiteral("20"));
    QVERIFY(program.results->isVisible());

    struct Checked {
        QWidget* window;
        const char* name;
    };
    const Checked texts[] = {
        {program.results.get(), ResultsControls.Results.Name},
        {program.worksheet.get(), WorksheetControls.Description.Name},
        {program.worksheet.get(), WorksheetControls.Notes.Name},
        {program.worksheet.get(), WorksheetControls.Inputs[0].Name},
    };
    for (const Checked& checked : texts) {
        // The widget's own palette is read, so a colour the widget sets for itself is what gets
        // measured.
        auto* widget = program.Find<QWidget>(checked.window, checked.name);
        const QPalette palette = widget->palette();
        const double ratio = ContrastRatio(palette.color(QPalette::Active, QPalette::Text),
                                           palette.color(QPalette::Active, QPalette::Base));
        // 4.5 is the guidelines' minimum for normal text.
        QVERIFY2(ratio >= 4.5, qPrintable(QStringLiteral("%1: contrast %2").arg(QLatin1String(checked.name)).arg(ratio)));
    }
}

QTEST_MAIN(ThemeContrastTest)
#include "ThemeContrastTest.moc"
