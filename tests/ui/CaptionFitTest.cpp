// SPDX-License-Identifier: MIT
// Every caption of both windows shows whole: labels, options, the group box, buttons and menu
// titles within their controls, and the description without scrolling. Run once with the
// machine's fonts and once with the fallback font of a minimal system, where "Arial"
// resolves to DejaVu Sans (CMake gives that run a fontconfig of its own); PELK_SANS_FAMILY
// names the family each run must get, so neither passes on a font it did not mean to test.
// With the measured fonts (PELK_FONTS_AS_DESIGNED=1) every control keeps its layout's size.

#include <QAbstractTextDocumentLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QTextBlock>

#include "tests/util/DataHome.h"
#include "tests/util/ProgramFixture.h"

namespace {

QString Describe(const QWidget* widget, const QString& text, const QFont& font)
{
    // QFontInfo reports the family actually matched, not the one requested, so a failure message
    // names the font that was measured.
    return QStringLiteral("%1 \"%2\" in %3 %4px").arg(widget->objectName(), text, QFontInfo(font).family())
        .arg(font.pixelSize());
}

int TextWidth(const QWidget* widget, const QString& text)
{
    // Uses the widget's own font, so a control with a font of its own is measured with that font.
    return widget->fontMetrics().horizontalAdvance(text);
}

// The rectangle a button's style paints its caption in.
QRect ButtonTextRect(QAbstractButton* button, QStyle::SubElement element)
{
    // initFrom copies the widget's state and geometry but not its caption. The text is set so the
    // style can size the contents area beside an indicator and margins.
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    return button->style()->subElementRect(element, &option, button);
}

}  // namespace

class CaptionFitTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void captionsFit_data();
    void captionsFit();
    void descriptionShowsWhole();
    void menuTitlesFit();

private:
    // Declared before program, so it is destroyed after the program fixture.
    std::unique_ptr<DataHome> home;
    std::unique_ptr<ProgramFixture> program;
};

void CaptionFitTest::initTestCase()
{
    home = std::make_unique<DataHome>();
    program = std::make_unique<ProgramFixture>();
    // Both windows are shown and exposed before anything is measured, so their geometry and fonts
    // are settled.
    program->results->show();
    QVERIFY(QTest::qWaitForWindowExposed(program->results.get()));
    program->worksheet->show();
    QVERIFY(QTest::qWaitForWindowExposed(program->worksheet.get()));

    // The run fails unless the raw score label's matched family is the one PELK_SANS_FAMILY names.
    const QByteArray expected = qgetenv("PELK_SANS_FAMILY");
    QVERIFY2(!expected.isEmpty(), "PELK_SANS_FAMILY names the family this run measures with");
    const auto* label = program->Find<QLabel>(program->worksheet.get(), "Label1");
    QCOMPARE(QFontInfo(label->font()).family(), QString::fromUtf8(expected));
}

void CaptionFitTest::captionsFit_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("control");
    // Checked only when PELK_FONTS_AS_DESIGNED is set; otherwise the fit checks alone apply.
    QTest::addColumn<int>("designedPixelSize");
    QTest::newRow("notes caption") << "worksheet" << "lblComments" << 13;
    QTest::newRow("raw score caption") << "worksheet" << "Label1" << 13;
    QTest::newRow("NART caption") << "worksheet" << "Label2" << 13;
    QTest::newRow("options box") << "worksheet" << "Options" << 13;
    QTest::newRow("first option") << "worksheet" << "RadioButton1" << 13;
    QTest::newRow("NART option") << "worksheet" << "RadioButton2" << 13;
    QTest::newRow("Compute") << "worksheet" << "cmdCompute" << 13;
    QTest::newRow("Clear Data") << "worksheet" << "btnclearData" << 13;
    QTest::newRow("worksheet Exit") << "worksheet" << "ExitBtn" << 13;
    QTest::newRow("Save Output") << "results" << "cmdSaveOutput" << 13;
    QTest::newRow("Clear Results") << "results" << "cmdClearResults" << 13;
    QTest::newRow("Return to Worksheet") << "results" << "cmdReturn" << 13;
    QTest::newRow("results Exit") << "results" << "cmdExit" << 13;
}

void CaptionFitTest::captionsFit()
{
    QFETCH(QString, window);
    QFETCH(QString, control);
    QWidget* parent = window == QLatin1String("worksheet") ? static_cast<QWidget*>(program->worksheet.get())
                                                           : static_cast<QWidget*>(program->results.get());
    QFETCH(int, designedPixelSize);
    // findChild searches all descendants by object name, so a renamed control fails at
    // QVERIFY(widget).
    QWidget* widget = parent->findChild<QWidget*>(control);
    QVERIFY(widget);
    if (qEnvironmentVariableIntValue("PELK_FONTS_AS_DESIGNED"))
        QCOMPARE(widget->font().pixelSize(), designedPixelSize);
    const QFontMetrics metrics = widget->fontMetrics();

    if (auto* label = qobject_cast<QLabel*>(widget)) {
        const QString text = label->text();
        QVERIFY(!text.isEmpty());
        // contentsRect excludes the frame and margins. The caption must fit there in both width
        // and line height.
        const QRect room = label->contentsRect();
        QVERIFY2(TextWidth(label, text) <= room.width() && metrics.height() <= room.height(),
                 qPrintable(Describe(label, text, label->font()) + QStringLiteral(" in %1x%2").arg(room.width())
                                .arg(room.height())));
    } else if (auto* radio = qobject_cast<QRadioButton*>(widget)) {
        const QRect room = ButtonTextRect(radio, QStyle::SE_RadioButtonContents);
        // Width is checked against the area beside the indicator, but height against the whole
        // button.
        QVERIFY2(TextWidth(radio, radio->text()) <= room.width() && metrics.height() <= radio->height(),
                 qPrintable(Describe(radio, radio->text(), radio->font()) +
                            QStringLiteral(" beside its indicator in %1 pixels").arg(room.width())));
    } else if (auto* button = qobject_cast<QPushButton*>(widget)) {
        const QRect room = ButtonTextRect(button, QStyle::SE_PushButtonContents);
        QVERIFY2(TextWidth(button, button->text()) <= room.width() && metrics.height() <= room.height(),
                 qPrintable(Describe(button, button->text(), button->font()) +
                            QStringLiteral(" in %1x%2").arg(room.width()).arg(room.height())));
    } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
        // The label rectangle depends on the title and the sub-controls asked for. The title must
        // fit its width, and the rectangle must lie inside the box.
        QStyleOptionGroupBox option;
        option.initFrom(group);
        option.text = group->title();
        option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
        const QRect label = group->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, group);
        QVERIFY2(TextWidth(group, group->title()) <= label.width() && group->rect().contains(label),
                 qPrintable(Describe(group, group->title(), group->font())));
    } else {
        // Any other widget type fails, so a new row of another type needs its own branch.
        QFAIL(qPrintable(QStringLiteral("%1 is no caption this test knows").arg(control)));
    }
}

// Every displayed line of the description lies inside the box, with no scroll bar to reach it.
void CaptionFitTest::descriptionShowsWhole()
{
    auto* box = program->Find<QPlainTextEdit>(program->worksheet.get(), "DescripFld");
    QTextDocument* document = box->document();
    // The bottom starts at the top margin and grows by each block's laid-out height. The line
    // count adds up the wrapped lines of every block.
    qreal bottom = document->documentMargin();
    int lines = 0;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        bottom += document->documentLayout()->blockBoundingRect(block).height();
        lines += block.layout()->lineCount();
    }
    QVERIFY(lines >= 4);  // the text is laid out, wrapped to the box's width
    if (qEnvironmentVariableIntValue("PELK_FONTS_AS_DESIGNED"))
        QCOMPARE(box->font().pixelSize(), 13);
    // A visible scroll bar with a range of zero still passes, since there is nothing to scroll.
    QVERIFY2(!box->verticalScrollBar()->isVisible() || box->verticalScrollBar()->maximum() == 0,
             "the description needs its scroll bar");
    // The text's end is compared with the viewport's height, which is the box less its frame.
    QVERIFY2(bottom <= box->viewport()->height(),
             qPrintable(QStringLiteral("%1 lines in %2 %3px end at %4, below the box's %5 pixels")
                            .arg(lines)
                            .arg(QFontInfo(box->font()).family())
                            .arg(box->font().pixelSize())
                            .arg(bottom)
                            .arg(box->viewport()->height())));
}

void CaptionFitTest::menuTitlesFit()
{
    QMenuBar* bar = program->results->menuBar();
    const QList<QAction*> actions = bar->actions();
    QVERIFY(!actions.isEmpty());
    for (QAction* action : actions) {
        // Each title needs a non-empty place inside the bar that is at least as wide as its text.
        const QRect place = bar->actionGeometry(action);
        QVERIFY2(!place.isEmpty() && bar->rect().contains(place) &&
                     bar->fontMetrics().horizontalAdvance(action->text()) <= place.width(),
                 qPrintable(action->text()));
    }
}

// QTEST_MAIN creates the application and runs the private slots in order. The moc include is
// needed because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(CaptionFitTest)
#include "CaptionFitTest.moc"
