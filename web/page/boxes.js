// SPDX-License-Identifier: MIT
// The message boxes (warning and error with OK, the question with Yes and No) and the beep.

import { withLineFeeds } from "./core.js";

let audio = null;

// Where the desktop beeps, the page plays a short, quiet tone.
export function beep() {
    try {
        audio ??= new AudioContext();
        const start = audio.currentTime;
        const tone = audio.createOscillator();
        const volume = audio.createGain();
        tone.type = "sine";
        tone.frequency.value = 880;
        volume.gain.setValueAtTime(0.0001, start);
        volume.gain.exponentialRampToValueAtTime(0.05, start + 0.01);
        volume.gain.exponentialRampToValueAtTime(0.0001, start + 0.12);
        tone.connect(volume).connect(audio.destination);
        tone.start(start);
        tone.stop(start + 0.13);
    } catch {
        // A browser without sound still shows the box.
    }
}

export class MessageBoxes {
    constructor(texts) {
        this.dialog = document.getElementById("messageBox");
        this.title = document.getElementById("messageTitle");
        this.message = document.getElementById("messageText");
        this.ok = document.getElementById("boxOk");
        this.yes = document.getElementById("boxYes");
        this.no = document.getElementById("boxNo");
        this.titles = { warning: texts.warningTitle, error: texts.errorTitle, confirm: texts.confirmTitle };
        this.waiting = [];
        this.current = null;
        for (const button of [this.ok, this.yes, this.no])
            button.addEventListener("click", () => this.finish(button.value));
        // Esc closes the box: OK for a warning, No for the question.
        this.dialog.addEventListener("cancel", () => this.finish(""));
        // The close event comes later, as a task of its own: by then the box may be closed
        // and the next one open, which it must leave alone.
        this.dialog.addEventListener("close", () => {
            if (!this.dialog.open)
                this.finish(this.dialog.returnValue);
        });
        // As on a desktop message box, the focus stays on the box's buttons whatever is
        // clicked in the box (its text, its title) or behind it, so that Enter answers it.
        const onButton = (target) => this.buttons().includes(target);
        document.addEventListener("mousedown", (event) => {
            if (this.dialog.open && !onButton(event.target))
                event.preventDefault();
        }, true);
        document.addEventListener("focusin", (event) => {
            if (this.dialog.open && !onButton(event.target))
                this.defaultButton().focus();
        }, true);
    }

    // The buttons the open box shows, and the one that has the focus when it opens: OK, or
    // No for the question, so that a stray Enter never ends the session.
    buttons() {
        return [this.ok, this.yes, this.no].filter((button) => !button.hidden);
    }

    defaultButton() {
        return this.current?.kind === "confirm" ? this.no : this.ok;
    }

    get open() {
        return this.dialog.open;
    }

    // Shows a box at once, so that the keys that follow go to it, and resolves with the
    // answer ("ok", "yes" or "no") once it is closed, the focus back where it was. A box
    // asked for while another is open follows it.
    show(kind, text) {
        return new Promise((resolve) => {
            this.waiting.push({ kind, text, resolve });
            if (!this.current)
                this.showNext();
        });
    }

    showNext() {
        const box = this.waiting.shift();
        if (!box)
            return;
        const confirm = box.kind === "confirm";
        this.current = { ...box, returnFocus: document.activeElement };
        this.title.textContent = this.titles[box.kind];
        this.message.textContent = withLineFeeds(box.text);
        this.ok.hidden = confirm;
        this.yes.hidden = !confirm;
        this.no.hidden = !confirm;
        this.dialog.returnValue = "";
        this.dialog.showModal();
        this.defaultButton().focus();
    }

    // Closes the box at once with its answer: the focus is back where it was before any
    // key that follows arrives.
    finish(value) {
        const current = this.current;
        if (!current)
            return;
        this.current = null;
        if (this.dialog.open)
            this.dialog.close(value);
        const answer = value || (current.kind === "confirm" ? "no" : "ok");
        const returnFocus = current.returnFocus;
        if (returnFocus && returnFocus !== document.body && returnFocus.isConnected)
            returnFocus.focus();
        current.resolve(answer);
        // The answer's own follow-up runs first (it was waiting on the promise).
        queueMicrotask(() => {
            if (!this.current)
                this.showNext();
        });
    }
}
