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
#include <variant>

#include "core/scoring/ComputeWorksheet.h"
#include "core/files/PreviousData.h"
#include "core/text/ProgramTexts.h"
#include "ui/Buttons.h"
#include "ui/ExitCommand.h"
#include "ui/Fonts.h"
#include "ui/HandlerGuard.h"
#include "ui/InputFieldFilter.h"
#include "ui/ModalSeam.h"
#include "ui/NotesMemo.h"
#include "ui/PreviousDataFile.h"
#include "ui/TextConversion.h"

namespace {

// The layout is given in pixels at 96 dpi; Qt scales device-independent pixels on
// high-density screens.
void Place(QWidget* widget, int left, int top, int width, int height)
{
    widget->setGeometry(left, top, width, height);
}

QFrame* MakePanel(QWidget* parent, const char* name, QFrame::Shadow shadow)
{
    auto* panel = new QFrame(parent);
    panel->setObjectName(QLatin1String(name));
    panel->setFrameStyle(QFrame::Panel | shadow);
    panel->setLineWidth(1);
    return panel;
}

constexpr int NotesHeight = 25;
constexpr int GrownNotesHeight = 70;

}  // namespace

TfrmTemplate::TfrmTemplate(ModalSeam& seam, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      seam(seam)
{
    setObjectName(QStringLiteral("frmTemplate"));
    inputFilter = new InputFieldFilter(seam, this);
    BuildControls();
    FormCreate();
}

void TfrmTemplate::BuildControls()
{
    setFixedSize(792, 573);
    setFont(WindowFont());
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);

    DescripFld = new QPlainTextEdit(this);
    DescripFld->setObjectName(QStringLiteral("DescripFld"));
    Place(DescripFld, 12, 7, 768, 94);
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
    DescripFld->setAccessibleName(QStringLiteral("Description"));
    connect(DescripFld, &QPlainTextEdit::textChanged, this, &TfrmTemplate::DescripFldChange);

    Panel3 = MakePanel(this, "Panel3", QFrame::Raised);
    Place(Panel3, 12, 106, 768, 33);
    lblComments = new QLabel(Panel3);
    lblComments->setObjectName(QStringLiteral("lblComments"));
    lblComments->setFont(WindowFont(13, true));
    Place(lblComments, 6, 8, 89, 16);

    Panel1 = MakePanel(this, "Panel1", QFrame::Raised);
    Place(Panel1, 12, 143, 768, 346);

    Options = new QGroupBox(QStringLiteral("Options..."), Panel1);
    Options->setObjectName(QStringLiteral("Options"));
    Place(Options, 72, 8, 657, 73);
    RadioButton1 = new QRadioButton(QStringLiteral("Calculate PELK scaled scores and confidence limits"), Options);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    Place(RadioButton1, 32, 24, 433, 17);
    RadioButton2 = new QRadioButton(
        QStringLiteral("As above,  PLUS compare NART estimated premorbid scores with obtained scores"), Options);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    Place(RadioButton2, 32, 48, 577, 17);
    RadioButton2->setChecked(true);
    // Tab stops at the checked option only. Qt settles this when an option first takes the
    // focus; until then both would be Tab stops.
    RadioButton1->setFocusPolicy(static_cast<Qt::FocusPolicy>(RadioButton1->focusPolicy() & ~Qt::TabFocus));
    connect(RadioButton1, &QRadioButton::clicked, this, &TfrmTemplate::RadioButton1Click);
    connect(RadioButton2, &QRadioButton::clicked, this, &TfrmTemplate::RadioButton2Click);
    RadioButton1->installEventFilter(this);
    RadioButton2->installEventFilter(this);

    for (int k = 0; k < 8; ++k) {
        auto* label = new QLabel(Panel1);
        label->setObjectName(QStringLiteral("Label%1").arg(k + 1));
        Place(label, 106, 100 + 40 * k, 495, 16);
        labels[k] = label;

        auto* input = new QLineEdit(Panel1);
        input->setObjectName(k == 7 ? QStringLiteral("txtinput8") : QStringLiteral("txtInput%1").arg(k + 1));
        input->setFont(WindowFont(13, true));
        Place(input, 608, 96 + 40 * k, 56, 24);
        inputFilter->Watch(input);
        label->setBuddy(input);
        inputs[k] = input;
    }

    // Created after the notes bar and the input panel so that it lies above both.
    memoComments = new NotesMemo(this);
    memoComments->setObjectName(QStringLiteral("memoComments"));
    Place(memoComments, 112, 110, 666, NotesHeight);
    memoComments->setFont(CourierFont(12));
    memoComments->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memoComments->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memoComments->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    memoComments->setTabChangesFocus(true);
    memoComments->installEventFilter(this);
    memoComments->setAccessibleName(QStringLiteral("User's Notes:"));

    pan1 = MakePanel(this, "pan1", QFrame::Sunken);
    Place(pan1, 12, 500, 768, 49);
    // Enter presses a button that has the focus; no button is the window's default, so
    // Enter in a field presses none.
    cmdCompute = MakeButton(this, "cmdCompute", QStringLiteral("Compute"), true);
    Place(cmdCompute, 28, 506, 165, 37);
    btnclearData = MakeButton(this, "btnclearData", QStringLiteral("Clear Data "), true);
    Place(btnclearData, 220, 506, 161, 37);
    ExitBtn = MakeButton(this, "ExitBtn", QStringLiteral("Exit"), true);
    Place(ExitBtn, 603, 506, 161, 37);
    connect(cmdCompute, &QPushButton::clicked, this, &TfrmTemplate::cmdComputeClick);
    connect(btnclearData, &QPushButton::clicked, this, &TfrmTemplate::btnclearDataClick);
    connect(ExitBtn, &QPushButton::clicked, this, &TfrmTemplate::ExitBtnClick);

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

void TfrmTemplate::FormCreate()
{
    memoComments->clear();
    for (auto& row : matrixStore)
        row.fill(0.0);
    for (QLineEdit* input : inputs)
        input->clear();
    setWindowTitle(ToQString(ProgramTitle));
    DescripFld->setPlainText(ToQString(DescriptionText));
    for (int k = 0; k < 8; ++k) {
        labels[k]->setText(ToQString(InputCaptions[k]));
        inputs[k]->setAccessibleName(ToQString(InputCaptions[k]));
    }
    lblComments->setText(ToQString(CommentsCaption));
    settings = WorksheetSettings{};
    LoadPreviousData();
}

void TfrmTemplate::LoadPreviousData()
{
    // The guard sits around the file alone: an unreadable file shows the error box, and
    // the rows are still set, so the window never starts half-built.
    RunGuarded(seam, this, [this] { ReadPreviousData(); });
    for (int k = 0; k < 8; ++k) {
        const bool visible = k + 1 <= settings.InputCount;
        labels[k]->setVisible(visible);
        inputs[k]->setVisible(visible);
    }
}

void TfrmTemplate::ReadPreviousData()
{
    const int restoreCount = settings.RestoreCount;
    const std::optional<std::string> content = PreviousDataFile::Read(restoreCount > 0);
    if (!content || restoreCount <= 0)
        return;
    RealNumberReader reader(*content, PreviousDataFile::Path().toStdString());
    for (int k = 0; k < 8 && k < restoreCount; ++k)
        inputs[k]->setText(QString::asprintf("%1.6g", reader.ReadReal()));
}

void TfrmTemplate::SaveCurrentData()
{
    std::array<std::string, 8> texts;
    for (int k = 0; k < 8; ++k)
        texts[k] = ToWindows1252(inputs[k]->text());
    PreviousDataFile::Write(FormatPreviousData(texts));
}

void TfrmTemplate::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TfrmTemplate::FormShow()
{
    if (inputs[0]->text().isEmpty()) {
        inputs[0]->setFocus();
        return;
    }
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window != this && window->isVisible())
            window->raise();
    }
    raise();
    activateWindow();
    const int k = settings.RestoreCount;
    if (k >= 1 && k <= 7) {
        QLineEdit* next = inputs[k];
        (next->isVisibleTo(this) ? next : inputs[k - 1])->setFocus();
    }
}

void TfrmTemplate::closeEvent(QCloseEvent* event)
{
    // The close box ends the program at once, without a question.
    event->accept();
    seam.EndProgram();
}

void TfrmTemplate::DescripFldChange()
{
    DescripFld->setVerticalScrollBarPolicy(DescripFld->toPlainText().size() > 550 ? Qt::ScrollBarAlwaysOn
                                                                                   : Qt::ScrollBarAlwaysOff);
}

bool TfrmTemplate::eventFilter(QObject* watched, QEvent* event)
{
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
    const bool wasChecked = RadioButton2->isChecked();
    static_cast<QObject*>(option)->event(event);
    if (RadioButton2->isChecked() != wasChecked)
        inputs[0]->setFocus();
    return true;
}

std::vector<std::string> TfrmTemplate::DisplayedNotesLines() const
{
    return memoComments->DisplayedLines();
}

void TfrmTemplate::memoCommentsEnter()
{
    if (memoComments->DisplayedLineCount() > 1)
        memoComments->resize(memoComments->width(), GrownNotesHeight);
}

void TfrmTemplate::memoCommentsKeyUp(int key)
{
    if (memoComments->DisplayedLineCount() > 1 || key == Qt::Key_Return || key == Qt::Key_Enter)
        memoComments->resize(memoComments->width(), GrownNotesHeight);
}

void TfrmTemplate::memoCommentsExit()
{
    memoComments->resize(memoComments->width(), NotesHeight);
}

void TfrmTemplate::RadioButton1Click()
{
    labels[1]->hide();
    inputs[1]->hide();
    inputs[0]->setFocus();
}

void TfrmTemplate::RadioButton2Click()
{
    labels[1]->show();
    inputs[1]->show();
    inputs[0]->setFocus();
}

void TfrmTemplate::btnclearDataClick()
{
    RunGuarded(seam, this, [this] {
        for (QLineEdit* input : inputs)
            input->clear();
        memoComments->clear();
        PreviousDataFile::Delete();
        for (auto& row : matrixStore)
            row.fill(0.0);
        inputs[0]->setFocus();
    });
}

void TfrmTemplate::ExitBtnClick()
{
    AskToExit(seam, this);
}

void TfrmTemplate::cmdComputeClick()
{
    RunGuarded(seam, this, [this] {
        WorksheetEntry entry;
        for (std::size_t k = 0; k < inputs.size(); ++k) {
            entry.FieldTexts[k] = ToWindows1252(inputs[k]->text());
            entry.FieldVisible[k] = !inputs[k]->isHidden();  // the field's own visibility setting
        }
        entry.NartOption = RadioButton2->isChecked();
        entry.NotesLines = DisplayedNotesLines();
        entry.DecimalSeparator = LocaleDecimalSeparator();
        entry.Settings = settings;
        const WorksheetOutcome outcome = ComputeWorksheet(entry);

        if (const auto* refusal = std::get_if<InputRefusal>(&outcome)) {
            // The focus goes to the field once the box is closed.
            seam.ShowWarning(this, ToQString(RefusalBoxText(*refusal, entry.DecimalSeparator)));
            inputs[static_cast<std::size_t>(refusal->Row)]->setFocus();
            return;
        }
        const ComputedReport& computed = std::get<ComputedReport>(outcome);
        SaveCurrentData();  // a failure ends the command here: no warning, no report
        if (computed.Results.TooManySteps)
            seam.ShowWarning(this, ToQString(TooManyStepsWarning));
        emit ResultsWindowWanted();
        hide();
        emit ReportReady(computed.ReportLines);
    });
}
