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
    // The characters of a typed text that the filter let through, in place of the selection.
    const insertKept = (kept, start, end) => field.setRangeText(kept, start, end, "end");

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

    // Typed text. Pasting, dropping and deleting are no typing and pass. A text typed at once
    // (an on-screen keyboard's suggestion) is judged character by character: the characters
    // the filter lets through go in, and a refused one brings its warning, once.
    field.addEventListener("beforeinput", (event) => {
        if (event.inputType !== "insertText")
            return;
        const verdict = core.filterTyped(wellFormed(event.data ?? ""));
        if (verdict.warning === null)
            return;
        event.preventDefault();
        insertKept(verdict.kept, field.selectionStart, field.selectionEnd);
        refuse(verdict.warning);
    });

    // A text composed with an input method arrives whole and cannot be stopped on its way
    // in: it is taken out again and only the characters the filter lets through go back.
    let beforeComposition = null;
    field.addEventListener("compositionstart", () => {
        beforeComposition = { value: field.value, start: field.selectionStart, end: field.selectionEnd };
    });
    field.addEventListener("compositionend", (event) => {
        const before = beforeComposition;
        beforeComposition = null;
        if (!before || !event.data)
            return;
        const verdict = core.filterTyped(wellFormed(event.data));
        if (verdict.warning === null)
            return;
        field.value = before.value;
        insertKept(verdict.kept, before.start, before.end);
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
