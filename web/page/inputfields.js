// SPDX-License-Identifier: MIT
// The input fields' keystroke filter and length limit, as the desktop's fields have them:
// each typed character is judged by the core before the field takes it, and at every key
// release a text longer than six characters is cut back to six after a warning. Pasted or
// dropped text passes no filter; the next key release in the field cuts it.

import { beep } from "./boxes.js";
import { wellFormed } from "./core.js";

// The character the desktop's field receives for a key that gives the page no typed text:
// Escape, Backspace, Tab and Enter, and Ctrl with a letter (Ctrl+C, Ctrl+V and Ctrl+X among
// them), which types a control character. Other keys (the arrows, Delete, Home, End) type
// nothing and work as usual. Ctrl with Alt is AltGr, which types a character of its own.
function controlCharacter(event) {
    if (event.isComposing || event.metaKey)
        return null;
    switch (event.key) {
    case "Escape": return "\x1b";
    case "Backspace": return "\b";
    case "Tab": return "\t";
    case "Enter": return "\r";
    default: break;
    }
    if (!event.ctrlKey || event.altKey)
        return null;
    const letter = /^Key([A-Z])$/.exec(event.code);
    if (letter)
        return String.fromCharCode(letter[1].charCodeAt(0) - 64);
    const punctuation = { BracketLeft: "\x1b", Backslash: "\x1c", BracketRight: "\x1d" };
    return punctuation[event.code] ?? null;
}

export function watchInputField(field, core, boxes) {
    // A refused character: the beep and the warning; the field keeps its text, caret and focus.
    const refuse = (warning) => {
        const start = field.selectionStart;
        const end = field.selectionEnd;
        const direction = field.selectionDirection;
        beep();
        boxes.show("warning", warning).then(() => {
            field.focus();
            field.setSelectionRange(start, end, direction);
        });
    };

    field.addEventListener("keydown", (event) => {
        const character = controlCharacter(event);
        if (character === null)
            return;
        const verdict = core.filterKey(character);
        if (verdict.accepted)
            return;
        event.preventDefault();
        refuse(verdict.warning);
    });

    // Typed text. Pasting, dropping and deleting are no typing and pass.
    field.addEventListener("beforeinput", (event) => {
        if (event.inputType !== "insertText")
            return;
        const verdict = core.filterKey(wellFormed(event.data ?? ""));
        if (verdict.accepted)
            return;
        event.preventDefault();
        refuse(verdict.warning);
    });

    // A text composed with an input method arrives whole and cannot be stopped on its way
    // in: a refused one is taken out again.
    let beforeComposition = null;
    field.addEventListener("compositionstart", () => {
        beforeComposition = { value: field.value, start: field.selectionStart, end: field.selectionEnd };
    });
    field.addEventListener("compositionend", (event) => {
        const before = beforeComposition;
        beforeComposition = null;
        if (!before || !event.data)
            return;
        const verdict = core.filterKey(wellFormed(event.data));
        if (verdict.accepted)
            return;
        field.value = before.value;
        field.setSelectionRange(before.start, before.end);
        refuse(verdict.warning);
    });

    // The length rule, at every key release, whatever the key. The field shows the long
    // text while the box is open; afterwards it holds the first six characters, selected,
    // so that the next character typed replaces them.
    field.addEventListener("keyup", (event) => {
        if (event.isComposing || boxes.open)
            return;
        const verdict = core.limitLength(wellFormed(field.value));
        if (!verdict.cut)
            return;
        beep();
        boxes.show("warning", verdict.warning).then(() => {
            field.value = verdict.text;
            field.focus();
            field.select();
        });
    });
}
