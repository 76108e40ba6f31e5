// SPDX-License-Identifier: MIT
// The calculator in a browser: start-up, the two windows as two views of one page (one
// shown at a time, the page's title the shown window's caption), the third view "Score a
// file" reached from under the worksheet, and the end of a session.

import { BatchView } from "./batch.js";
import { MessageBoxes } from "./boxes.js";
import { byteString, loadCore, reasonOf } from "./core.js";
import { ResultsWindow } from "./results.js";
import { Worksheet } from "./worksheet.js";

// Where the page keeps the last accepted inputs: the browser's storage for this page. Where
// the browser gives the page none (site data blocked by its settings or policy), the store
// keeps nothing and the page says so, once, in its view: the user cannot change that from
// the page, and everything else works as usual. Where there is storage, a failure to write
// into it is the command's failure.
class InputStore {
    constructor() {
        this.note = document.getElementById("storageNote");
        this.kept = document.getElementById("storageKept");
    }

    // The browser's storage, or null; looked at each time, and the note follows it.
    storage() {
        let storage = null;
        try {
            storage = window.localStorage ?? null;
        } catch {
            storage = null;
        }
        this.note.hidden = storage !== null;
        this.kept.hidden = storage === null;
        return storage;
    }

    // The file's bytes kept under its name, one character a byte; throws where that fails.
    keep(name, bytes) {
        this.storage()?.setItem(name, byteString(bytes));
    }

    // A delete that fails is not reported.
    remove(name) {
        try {
            this.storage()?.removeItem(name);
        } catch {
            // Nothing to say: the inputs were not kept, or will be overwritten.
        }
    }
}

class App {
    constructor(core) {
        this.core = core;
        this.texts = core.texts();
        this.controls = core.controls();
        this.store = new InputStore();
        this.boxes = new MessageBoxes(this.texts);
        this.root = document.getElementById("app");
        this.ended = document.getElementById("ended");
        document.getElementById("endedCaption").textContent = this.texts.programTitle;
        this.worksheet = new Worksheet(this);
        this.results = new ResultsWindow(this);
        this.batch = new BatchView(this);
        // The focus each view had when it was hidden: hiding a view drops it.
        this.focusOf = new Map();
        document.getElementById("startAgain").addEventListener("click", () => this.start());
    }

    // As the program starts: the worksheet and a hidden, empty results window.
    start() {
        this.store.storage();
        this.worksheet.FormCreate();
        this.results.FormCreate();
        this.focusOf.clear();
        this.ended.hidden = true;
        this.root.hidden = false;
        this.showWorksheet();
    }

    show(section, caption) {
        for (const view of [this.worksheet.section, this.results.section, this.batch.section, this.ended]) {
            if (view === section || view.hidden)
                continue;
            if (view.contains(document.activeElement))
                this.focusOf.set(view, document.activeElement);
            view.hidden = true;
        }
        section.hidden = false;
        this.batch.openButton.hidden = section !== this.worksheet.section;
        document.title = caption;
    }

    showWorksheet() {
        this.show(this.worksheet.section, this.texts.programTitle);
        this.worksheet.FormShow(this.focusOf.get(this.worksheet.section));
    }

    showBatch() {
        this.show(this.batch.section, "Score a file");
        this.batch.FormShow();
    }

    // The results window is shown first, then the worksheet hidden, the caption set and the
    // report appended.
    showResults(reportLines) {
        this.show(this.results.section, this.texts.resultsCaption);
        this.results.FormShow(this.focusOf.get(this.results.section));
        this.results.ReceiveReport(reportLines);
    }

    // Exit answered Yes: nothing is kept on the page. The previous-data file stays, as the
    // desktop leaves its file.
    end() {
        this.worksheet.FormCreate();
        this.results.FormCreate();
        this.focusOf.clear();
        this.show(this.ended, this.texts.programTitle);
        window.close();  // closes only a window that a script opened; otherwise the page says it
        document.getElementById("startAgain").focus();
    }
}

async function main() {
    try {
        new App(await loadCore()).start();
    } catch (error) {
        const failure = document.getElementById("startFailure");
        failure.textContent = `This browser cannot run the calculator: ${reasonOf(error)}`;
        failure.hidden = false;
        return;
    }
    performance.mark("pelk:ready");
    if (document.documentElement.dataset.build === "site" && "serviceWorker" in navigator)
        navigator.serviceWorker.register("sw.js").catch(() => {});
}

main();
