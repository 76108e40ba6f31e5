// SPDX-License-Identifier: MIT
#include "ui/NotesMemo.h"

#include <QAbstractTextDocumentLayout>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <algorithm>

#include "ui/TextConversion.h"

namespace {

constexpr int MaximumNotesLength = 250;

}  // namespace

void NotesMemo::keyPressEvent(QKeyEvent* event)
{
    if (InsertedLength(*event) > Room()) {
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void NotesMemo::insertFromMimeData(const QMimeData* source)
{
    if (!source->hasText())
        return;
    // Line ends as the memo keeps them, so each counts once.
    const QString text = WithLineFeeds(source->text());
    textCursor().insertText(text.left(std::max(0, Room())));
    ensureCursorVisible();
}

bool NotesMemo::canInsertFromMimeData(const QMimeData* source) const
{
    return source->hasText();
}

void NotesMemo::inputMethodEvent(QInputMethodEvent* event)
{
    if (event->commitString().size() > Room()) {
        QInputMethodEvent shortened(event->preeditString(), event->attributes());
        shortened.setCommitString(event->commitString().left(std::max(0, Room())),
                                  event->replacementStart(), event->replacementLength());
        QPlainTextEdit::inputMethodEvent(&shortened);
        return;
    }
    QPlainTextEdit::inputMethodEvent(event);
}

// The characters that may still be put in, the selection being replaced.
int NotesMemo::Room() const
{
    const int length = document()->characterCount() - 1;  // without the closing paragraph mark
    const QTextCursor cursor = textCursor();
    return MaximumNotesLength - (length - (cursor.selectionEnd() - cursor.selectionStart()));
}

// What a key press would put into the text: Enter a line break, a printable character
// itself; shortcuts and cursor keys nothing.
int NotesMemo::InsertedLength(const QKeyEvent& event)
{
    if (event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter)
        return 1;
    const QString text = event.text();
    if (text.isEmpty() || !text.at(0).isPrint() || (event.modifiers() & Qt::ControlModifier))
        return 0;
    return static_cast<int>(text.size());
}

std::vector<std::string> NotesMemo::DisplayedLines() const
{
    std::vector<std::string> lines;
    QTextDocument* document = this->document();
    QAbstractTextDocumentLayout* layout = document->documentLayout();
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        layout->blockBoundingRect(block);  // lays the block out if it is not yet
        const QTextLayout* textLayout = block.layout();
        const QString text = block.text();
        if (!textLayout || textLayout->lineCount() == 0) {
            lines.push_back(ToWindows1252(text));
            continue;
        }
        for (int i = 0; i < textLayout->lineCount(); ++i) {
            const QTextLine line = textLayout->lineAt(i);
            lines.push_back(ToWindows1252(text.mid(line.textStart(), line.textLength())));
        }
    }
    if (!lines.empty() && lines.back().empty())
        lines.pop_back();
    return lines;
}

int NotesMemo::DisplayedLineCount() const
{
    return static_cast<int>(DisplayedLines().size());
}
