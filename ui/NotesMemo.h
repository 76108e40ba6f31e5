// SPDX-License-Identifier: MIT
#pragma once

#include <QPlainTextEdit>
#include <string>
#include <vector>

class QInputMethodEvent;
class QKeyEvent;
class QMimeData;

// The worksheet's notes memo. It takes at most 250 characters (a line break counts as one),
// whether they are typed, pasted, dropped or composed: what does not fit is not put in, as
// with an edit whose length is limited.
class NotesMemo : public QPlainTextEdit {
public:
    using QPlainTextEdit::QPlainTextEdit;

    // The notes as the memo displays them: each wrapped piece a line, an empty last line dropped.
    std::vector<std::string> DisplayedLines() const;
    int DisplayedLineCount() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void inputMethodEvent(QInputMethodEvent* event) override;

private:
    int Room() const;
    static int InsertedLength(const QKeyEvent& event);
};
