// SPDX-License-Identifier: MIT
// Both windows are built from the control table: every control is found by its kept name,
// once, with its caption and in its place; and the table keeps the layout's own names.

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <string_view>

#include "core/text/ProgramTexts.h"
#include "tests/util/DataHome.h"
#include "tests/util/ProgramFixture.h"

namespace {

// What the user reads on a control, whatever its kind; empty for one without a caption.
QString CaptionShownOn(QObject* control)
{
    if (auto* label = qobject_cast<QLabel*>(control))
        return label->text();
    if (auto* button = qobject_cast<QAbstractButton*>(control))
        return button->text();
    if (auto* group = qobject_cast<QGroupBox*>(control))
        return group->title();
    if (auto* menu = qobject_cast<QMenu*>(control))
        return menu->title();
    if (auto* action = qobject_cast<QAction*>(control))
        return action->text();
    return {};
}

// Every control of the window's table but the window itself.
void CheckBuiltFromTable(QWidget* window, const std::vector<ControlInTable>& table)
{
    for (const ControlInTable& entry : table) {
        if (std::string_view(entry.Role) == "Window")
            continue;
        const WindowControl* control = entry.Control;
        const QList<QObject*> found = window->findChildren<QObject*>(QLatin1String(control->Name));
        QVERIFY2(found.size() == 1, control->Name);
        QObject* object = found.first();
        const QString caption = control->Caption ? ToQString(*control->Caption) : QString();
        QVERIFY2(CaptionShownOn(object) == caption, control->Name);
        if (auto* widget = qobject_cast<QWidget*>(object); widget && control->Place.Width > 0) {
            const ControlPlace& place = control->Place;
            QVERIFY2(widget->geometry() == QRect(place.Left, place.Top, place.Width, place.Height), control->Name);
        }
    }
}

}  // namespace

class ControlTableTest : public QObject {
    Q_OBJECT

private slots:
    void windowsAreBuiltFromTheTable();
    void tableKeepsTheLayoutsNames();
};

void ControlTableTest::windowsAreBuiltFromTheTable()
{
    DataHome home;
    ProgramFixture program;
    QCOMPARE(program.worksheet->objectName(), QLatin1String(WorksheetControls.Window.Name));
    QCOMPARE(program.worksheet->windowTitle(), ToQString(*WorksheetControls.Window.Caption));
    QCOMPARE(program.worksheet->size(),
             QSize(WorksheetControls.Window.Place.Width, WorksheetControls.Window.Place.Height));
    CheckBuiltFromTable(program.worksheet.get(), ControlsOf(WorksheetControls));

    QCOMPARE(program.results->objectName(), QLatin1String(ResultsControls.Window.Name));
    QCOMPARE(program.results->windowTitle(), ToQString(*ResultsControls.Window.Caption));
    CheckBuiltFromTable(program.results.get(), ControlsOf(ResultsControls));
    QCOMPARE(program.results->centralWidget()->size(),
             QSize(ResultsControls.ClientArea.Place.Width, ResultsControls.ClientArea.Place.Height));
}

// The original layout's names and captions, odd ones included: the tests, the end-to-end
// script and screen readers go by them.
void ControlTableTest::tableKeepsTheLayoutsNames()
{
    const WorksheetControlTable& w = WorksheetControls;
    for (std::size_t k = 0; k < 7; ++k)
        QCOMPARE(QLatin1String(w.Inputs[k].Name), QStringLiteral("txtInput%1").arg(k + 1));
    QCOMPARE(QLatin1String(w.Inputs[7].Name), QLatin1String("txtinput8"));
    QCOMPARE(QLatin1String(w.ClearData.Name), QLatin1String("btnclearData"));
    QCOMPARE(*w.ClearData.Caption, std::string("Clear Data "));
    QCOMPARE(*w.OptionButtons[1].Caption,
             std::string("As above,  PLUS compare NART estimated premorbid scores with obtained scores"));
    QCOMPARE(QLatin1String(w.Window.Name), QLatin1String("frmTemplate"));
    QCOMPARE(QLatin1String(ResultsControls.Window.Name), QLatin1String("frmTemplateResults"));
    QCOMPARE(QLatin1String(ResultsControls.Results.Name), QLatin1String("memoResults"));
}

QTEST_MAIN(ControlTableTest)
#include "ControlTableTest.moc"
