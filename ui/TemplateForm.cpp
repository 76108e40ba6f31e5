// SPDX-License-Identifier: MIT
#include "ui/TemplateForm.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <optional>

#include "core/scoring/WindowBehaviour.h"
#include "core/files/PreviousData.h"
#include "core/text/ProgramTexts.h"
#include "core/text/WindowControls.h"
#include "ui/CaptionFit.h"
#include "ui/Controls.h"
#include "ui/ExitCommand.h"
#include "ui/Fonts.h"
#include "ui/HandlerGuard.h"
#include "ui/InputFieldFilter.h"
#include "ui/ModalSeam.h"
#include "ui/NotesMemo.h"
#include "ui/PreviousDataFile.h"
#include "ui/TextConversion.h"

// CustomizeWindowHint makes only the listed hints apply, so the window gets a title, system menu,
// minimise and close buttons but no maximise button. The seam is held by reference for the
// window's whole life, so it must outlive the window.
TfrmTemplate::TfrmTemplate(ModalSeam& seam, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      seam(seam)
{
    setObjectName(QLatin1String(WorksheetControls.Window.Name));
    // Made before BuildControls, because BuildInputPanel hands every input field to this filter
    // and would otherwise reach a null pointer.
    inputFilter = new InputFieldFilter(seam, this);
    BuildControls();
    // Runs after every control exists: it sets their texts and loads the previous data, whose
    // steps touch the labels and fields.
    FormCreate();
}

// From top to bottom; the notes memo is made after the notes bar and the input panel so that
// it lies above both when it grows.
void TfrmTemplate::BuildControls()
{
    const WorksheetControlTable& table = WorksheetControls;
    // The window's size comes from the control table and is fixed, so the controls' absolute
    // places from the same table always fit.
    setFixedSize(table.Window.Place.Width, table.Window.Place.Height);
    setFont(WindowFont());
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);

    BuildDescription();
    Panel3 = MakePanel(this, table.NotesBar, QFrame::Raised);
    // The notes caption is a child of the notes bar, so its place in the table is relative to that
    // bar.
    lblComments = Placed(new QLabel(Panel3), table.NotesCaption);
    lblComments->setFont(WindowFont(13, true));
    BuildInputPanel();
    BuildNotesMemo();
    BuildButtonBar();

    // The Tab chain runs through the eight fields in order, then the options, the notes memo and
    // the three buttons, ending at Exit.
    QWidget* previous = inputs[0];
    for (int k = 1; k < 8; ++k) {
        setTabOrder(previous, inputs[k]);
        previous = inputs[k];
    }
    setTabOrder(previous, RadioButton1);
    setTabOrder(RadioButton1, RadioButton2);
    setTabOrder(RadioButton2, memoComments);
    setTabOrder(memoComments, cmdCompute);
    setTabOrder(cmdCompute, btnclearData);
    setTabOrder(btnclearData, ExitBtn);
}

void TfrmTemplate::BuildDescription()
{
    DescripFld = Placed(new QPlainTextEdit(this), WorksheetControls.Description);
    DescripFld->setReadOnly(true);
    DescripFld->setFocusPolicy(Qt::NoFocus);
    DescripFld->setFont(WindowFont());
    DescripFld->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    DescripFld->setBackgroundRole(QPalette::Button);
    {
        QPalette palette = DescripFld->palette();
        // On the button face the text takes the button text's colour, so the pair stays
        // readable under any theme.
        palette.setColor(QPalette::Base, palette.color(QPalette::Button));
        palette.setColor(QPalette::Text, palette.color(QPalette::ButtonText));
        DescripFld->setPalette(palette);
    }
    DescripFld->setAccessibleName(ToQString(DescriptionAccessibleName));
    connect(DescripFld, &QPlainTextEdit::textChanged, this, &TfrmTemplate::DescripFldChange);
}

// The options and the eight input rows.
void TfrmTemplate::BuildInputPanel()
{
    const WorksheetControlTable& table = WorksheetControls;
    Panel1 = MakePanel(this, table.InputPanel, QFrame::Raised);

    Options = Placed(new QGroupBox(CaptionOf(table.Options), Panel1), table.Options);
    RadioButton1 = Placed(new QRadioButton(CaptionOf(table.OptionButtons[0]), Options), table.OptionButtons[0]);
    RadioButton2 = Placed(new QRadioButton(CaptionOf(table.OptionButtons[1]), Options), table.OptionButtons[1]);
    // The second option starts checked; CurrentEntry reports it as NartOption. setChecked emits no
    // clicked signal, so RadioButton2Click does not run here.
    RadioButton2->setChecked(true);
    // Tab stops at the checked option only. Qt settles this when an option first takes the
    // focus; until then both would be Tab stops.
    RadioButton1->setFocusPolicy(static_cast<Qt::FocusPolicy>(RadioButton1->focusPolicy() & ~Qt::TabFocus));
    // Connected to clicked rather than toggled, so only a click (or an arrow key, which clicks)
    // runs a handler, never a programmatic setChecked.
    connect(RadioButton1, &QRadioButton::clicked, this, &TfrmTemplate::RadioButton1Click);
    connect(RadioButton2, &QRadioButton::clicked, this, &TfrmTemplate::RadioButton2Click);
    // Arrow keys on either option are taken over in eventFilter and OptionKeyPress.
    RadioButton1->installEventFilter(this);
    RadioButton2->installEventFilter(this);

    // inputs and labels both hold eight entries, one per row of the table.
    for (std::size_t k = 0; k < inputs.size(); ++k) {
        labels[k] = Placed(new QLabel(Panel1), table.Labels[k]);
        inputs[k] = Placed(new QLineEdit(Panel1), table.Inputs[k]);
        inputs[k]->setFont(WindowFont(13, true));
        // Each field is registered with the filter made in the constructor.
        inputFilter->Watch(inputs[k]);
        // The buddy lets the label's mnemonic move the focus into its field.
        labels[k]->setBuddy(inputs[k]);
    }
}

void TfrmTemplate::BuildNotesMemo()
{
    memoComments = Placed(new NotesMemo(this), WorksheetControls.Notes);
    memoComments->setFont(CourierFont(12));
    memoComments->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memoComments->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memoComments->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Tab leaves the memo instead of typing a tab, so the chain from the options carries on to
    // Compute.
    memoComments->setTabChangesFocus(true);
    // The filter sees the memo's focus and key-release events, which drive its growing and
    // shrinking.
    memoComments->installEventFilter(this);
    memoComments->setAccessibleName(ToQString(CommentsCaption));
}

void TfrmTemplate::BuildButtonBar()
{
    const WorksheetControlTable& table = WorksheetControls;
    pan1 = MakePanel(this, table.ButtonBar, QFrame::Sunken);
    // Enter presses a button that has the focus; no button is the window's default, so
    // Enter in a field presses none.
    cmdCompute = MakeButton(this, table.Compute, true);
    btnclearData = MakeButton(this, table.ClearData, true);
    ExitBtn = MakeButton(this, table.Exit, true);
    connect(cmdCompute, &QPushButton::clicked, this, &TfrmTemplate::cmdComputeClick);
    connect(btnclearData, &QPushButton::clicked, this, &TfrmTemplate::btnclearDataClick);
    connect(ExitBtn, &QPushButton::clicked, this, &TfrmTemplate::ExitBtnClick);
}

void TfrmTemplate::FormCreate()
{
    // Clears the entries before the stored ones are read, so rows without a stored value start
    // empty.
    memoComments->clear();
    for (QLineEdit* input : inputs)
        input->clear();
    setWindowTitle(CaptionOf(WorksheetControls.Window));
    DescripFld->setPlainText(ToQString(DescriptionText));
    for (std::size_t k = 0; k < inputs.size(); ++k) {
        labels[k]->setText(CaptionOf(WorksheetControls.Labels[k]));
        // Set after the label text, so a screen reader names each field with its caption.
        inputs[k]->setAccessibleName(labels[k]->text());
    }
    lblComments->setText(CaptionOf(WorksheetControls.NotesCaption));
    // Runs once every caption has its text, since the fit depends on the text.
    FitCaptions(this);
    FitTextToBox(DescripFld);
    // Settings go back to their defaults before LoadPreviousData, which reads RestoreCount from
    // them.
    settings = WorksheetSettings{};
    LoadPreviousData();
}

void TfrmTemplate::LoadPreviousData()
{
    // The guard sits around the file alone: an unreadable file shows the error box, and
    // the rows are still set, so the window never starts half-built.
    RunGuarded(seam, this, [this] { ReadPreviousData(); });
    Play(RowsAtStart(settings));
}

void TfrmTemplate::ReadPreviousData()
{
    const int restoreCount = settings.RestoreCount;
    // With no content, or a count of zero or less, the fields keep the empty text FormCreate gave
    // them.
    const std::optional<std::string> content = PreviousDataFile::Read(restoreCount > 0);
    if (!content || restoreCount <= 0)
        return;
    RealNumberReader reader(*content, PreviousDataFile::Path().toStdString());
    // At most eight values and at most RestoreCount are read. %1.6g keeps six significant digits:
    // 12.3456789 is shown as 12.3457, and 1234567 as 1.23457e+06.
    for (int k = 0; k < 8 && k < restoreCount; ++k)
        inputs[k]->setText(QString::asprintf("%1.6g", reader.ReadReal()));
}

void TfrmTemplate::SaveCurrentData()
{
    // Each field's text is stored as Windows-1252 bytes, the code page the rest of the program
    // uses for text.
    std::array<std::string, 8> texts;
    for (int k = 0; k < 8; ++k)
        texts[k] = ToWindows1252(inputs[k]->text());
    PreviousDataFile::Write(FormatPreviousData(texts));
}

void TfrmTemplate::showEvent(QShowEvent* event)
{
    // The base handler runs first. A spontaneous show comes from the window system, for example on
    // restoring a minimised window, so FormShow runs only when the program itself shows the
    // window.
    QWidget::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TfrmTemplate::FormShow()
{
    // isVisibleTo asks whether a field would be seen if the window were shown, which does not
    // depend on the window being visible yet.
    std::array<bool, 8> fieldShown{};
    for (std::size_t k = 0; k < inputs.size(); ++k)
        fieldShown[k] = inputs[k]->isVisibleTo(this);
    Play(WorksheetShown(settings, inputs[0]->text().isEmpty(), fieldShown));
}

void TfrmTemplate::closeEvent(QCloseEvent* event)
{
    // The close box ends the program at once, without a question.
    event->accept();
    // Accepting first lets the window close. EndProgram then emits ProgramEnding, so the results
    // window may close too, and quits the event loop.
    seam.EndProgram();
}

void TfrmTemplate::DescripFldChange()
{
    // Whether the bar is shown depends only on the text's character count, not on how tall it is
    // drawn.
    const bool scrolls = DescriptionScrolls(static_cast<std::size_t>(DescripFld->toPlainText().size()));
    DescripFld->setVerticalScrollBarPolicy(scrolls ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
}

bool TfrmTemplate::eventFilter(QObject* watched, QEvent* event)
{
    // A key press on either option goes to OptionKeyPress, whose return decides whether it is
    // swallowed.
    if ((watched == RadioButton1 || watched == RadioButton2) && event->type() == QEvent::KeyPress)
        return OptionKeyPress(static_cast<QRadioButton*>(watched), static_cast<QKeyEvent*>(event));
    if (watched == memoComments) {
        if (event->type() == QEvent::FocusIn)
            memoCommentsEnter();
        else if (event->type() == QEvent::FocusOut)
            memoCommentsExit();
        else if (event->type() == QEvent::KeyRelease)
            memoCommentsKeyUp(static_cast<QKeyEvent*>(event)->key());
    }
    // The memo's events are only observed here and passed on, so it still gets its focus and key
    // handling.
    return QWidget::eventFilter(watched, event);
}

// An arrow key checks the neighbouring option with a click, which runs its handler; the
// button then takes the focus back for itself. The key is handled here in full so that the
// handler's focus, in the raw-score field, is where the focus ends.
bool TfrmTemplate::OptionKeyPress(QRadioButton* option, QKeyEvent* event)
{
    const int key = event->key();
    if (key != Qt::Key_Up && key != Qt::Key_Down && key != Qt::Key_Left && key != Qt::Key_Right)
        return false;
    // The state before the key lets a change be told apart from an arrow key that checked nothing
    // new.
    const bool wasChecked = RadioButton2->isChecked();
    // The cast reaches the public QObject::event. The call is still virtual, so the radio button
    // handles the arrow as usual without passing through this filter again.
    static_cast<QObject*>(option)->event(event);
    // If the checked option did not change, the focus stays on the button.
    if (RadioButton2->isChecked() != wasChecked)
        inputs[0]->setFocus();
    // The arrow is swallowed even when nothing changed, so Qt does not move the focus a second
    // time.
    return true;
}

std::vector<std::string> TfrmTemplate::DisplayedNotesLines() const
{
    return memoComments->DisplayedLines();
}

void TfrmTemplate::memoCommentsEnter()
{
    // On entering, only the line count counts; no key has been pressed.
    if (NotesMemoGrows(memoComments->DisplayedLineCount(), false))
        memoComments->resize(memoComments->width(), GrownNotesHeight);
}

void TfrmTemplate::memoCommentsKeyUp(int key)
{
    // A released Return or Enter is passed on, as it may start a new line before the count shows
    // it.
    if (NotesMemoGrows(memoComments->DisplayedLineCount(), key == Qt::Key_Return || key == Qt::Key_Enter))
        memoComments->resize(memoComments->width(), GrownNotesHeight);
}

void TfrmTemplate::memoCommentsExit()
{
    // On leaving, the memo always goes back to its height from the table, whatever it shows.
    memoComments->resize(memoComments->width(), WorksheetControls.Notes.Place.Height);
}

void TfrmTemplate::RadioButton1Click()
{
    // false marks the first option; RadioButton2Click passes true, matching NartOption being
    // RadioButton2's checked state.
    Play(OptionCommand(false));
}

void TfrmTemplate::RadioButton2Click()
{
    Play(OptionCommand(true));
}

void TfrmTemplate::btnclearDataClick()
{
    // Run in the guard, so a step that throws ends the command with the error box.
    RunGuarded(seam, this, [this] { Play(ClearDataCommand()); });
}

void TfrmTemplate::ExitBtnClick()
{
    AskToExit(seam, this);
}

void TfrmTemplate::cmdComputeClick()
{
    // The entry is a snapshot taken at the click; ComputeCommand works only on that snapshot, not
    // on the live controls.
    RunGuarded(seam, this, [this] { Play(ComputeCommand(CurrentEntry())); });
}

WorksheetEntry TfrmTemplate::CurrentEntry() const
{
    WorksheetEntry entry;
    for (std::size_t k = 0; k < inputs.size(); ++k) {
        entry.FieldTexts[k] = ToWindows1252(inputs[k]->text());
        entry.FieldVisible[k] = !inputs[k]->isHidden();  // the field's own visibility setting
    }
    entry.NartOption = RadioButton2->isChecked();
    entry.NotesLines = DisplayedNotesLines();
    // The locale's separator is passed on with the texts, which are still the raw typed strings.
    entry.DecimalSeparator = LocaleDecimalSeparator();
    // The settings are copied into the entry, so the command sees the same values that chose the
    // rows at start.
    entry.Settings = settings;
    return entry;
}

// A command's steps, in order. A box is modal, so the next step waits for it; a failure to
// store the inputs throws, which ends the command in the handler's guard with its error box.
void TfrmTemplate::Play(const WorksheetSteps& steps)
{
    for (const WorksheetStep& step : steps) {
        // Row is used only by FocusField and ShowRow, which index the eight-entry arrays, so it
        // must lie from 0 to 7 there.
        const auto row = static_cast<std::size_t>(step.Row);
        switch (step.What) {
        case WorksheetStep::Kind::Warn:
            seam.ShowWarning(this, ToQString(step.Text));
            break;
        case WorksheetStep::Kind::FocusField:
            inputs[row]->setFocus();
            break;
        case WorksheetStep::Kind::ShowRow:
            labels[row]->setVisible(step.Shown);
            // A label and its field are shown or hidden together; CurrentEntry reads this setting
            // back through isHidden.
            inputs[row]->setVisible(step.Shown);
            break;
        case WorksheetStep::Kind::ClearEntries:
            for (QLineEdit* input : inputs)
                input->clear();
            memoComments->clear();
            break;
        case WorksheetStep::Kind::StoreInputs:
            // Can throw; the guard around the command then stops any later steps.
            SaveCurrentData();
            break;
        case WorksheetStep::Kind::DeleteStoredInputs:
            PreviousDataFile::Delete();
            break;
        case WorksheetStep::Kind::BringToFront:
            // Every other visible top-level window is raised first and this one last, so the
            // worksheet ends up on top and active.
            for (QWidget* window : QApplication::topLevelWidgets()) {
                if (window != this && window->isVisible())
                    window->raise();
            }
            raise();
            activateWindow();
            break;
        case WorksheetStep::Kind::ShowReport:
            // The results window is asked for before the worksheet hides, and the report follows
            // only after the hide.
            emit ResultsWindowWanted();
            hide();
            emit ReportReady(step.ReportLines);
            break;
        }
    }
}
