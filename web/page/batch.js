// SPDX-License-Identifier: MIT
// The view "Score a file": pelk-batch in the page. A CSV file, chosen or dropped, is read as
// a stream by a worker that runs the core's road of a whole file (the same code as
// pelk-batch); the output is written as it comes into the file the save dialog gives, or
// gathered for a download where there is none. The bytes, messages and counts are the
// core's; only the controls, the progress and the summary's frame are the page's.

import { embeddedCoreBytes, reasonOf, reportDecimalSeparator } from "./core.js";

// The proposed name of the output: the input's name with "-scored" before its extension,
// the extension that of the format.
export function scoredName(inputName, report) {
    const dot = inputName.lastIndexOf(".");
    const stem = dot > 0 ? inputName.slice(0, dot) : inputName;
    return `${stem}-scored.${report ? "txt" : "csv"}`;
}

// Where the output goes: a file from the save dialog, written as the output comes (the
// browser replaces the file only when it is closed), or a download once the run is done.
class SavedFile {
    constructor(handle, writable) {
        this.name = handle.name;
        this.handle = handle;
        this.writable = writable;
        this.writing = Promise.resolve();
    }

    write(bytes) {
        this.writing = this.writing.then(() => this.writable.write(bytes));
        return this.writing;
    }

    async close() {
        await this.writing;
        await this.writable.close();
    }

    // Gives the file up at once, a write under way or not: the old file stays as it was.
    async abort() {
        this.writing.catch(() => {});
        await this.writable.abort().catch(() => {});
    }
}

class Download {
    constructor(name) {
        this.name = name;
        this.parts = [];
    }

    write(bytes) {
        this.parts.push(new Blob([bytes]));
        return Promise.resolve();
    }

    async close() {
        const url = URL.createObjectURL(new Blob(this.parts, { type: this.name.endsWith(".csv") ? "text/csv" : "text/plain" }));
        this.parts = [];
        const link = document.createElement("a");
        link.href = url;
        link.download = this.name;
        link.hidden = true;
        document.body.append(link);
        link.click();
        link.remove();
        setTimeout(() => URL.revokeObjectURL(url), 60_000);
    }

    async abort() {
        this.parts = [];
    }
}

// The worker that scores: the hosted page's file, or, in the one-file page (which may load
// nothing), the core's loader and the worker's code from the page itself.
function startWorker() {
    if (document.documentElement.dataset.build !== "single")
        return new Worker("batch-worker.js");
    const code = ["pelk-core-js", "pelk-batch-worker"].map((id) => document.getElementById(id).textContent);
    const url = URL.createObjectURL(new Blob(code, { type: "text/javascript" }));
    const worker = new Worker(url);
    worker.addEventListener("message", () => URL.revokeObjectURL(url), { once: true });
    return worker;
}

export class BatchView {
    constructor(app) {
        this.app = app;
        const byId = (id) => document.getElementById(id);
        this.section = byId("batchView");
        this.openButton = byId("openBatch");
        this.input = byId("batchInput");
        this.fileName = byId("batchFileName");
        this.nart = byId("batchNart");
        this.format = byId("batchFormat");
        this.startButton = byId("batchStart");
        this.cancelButton = byId("batchCancel");
        this.progress = byId("batchProgress");
        this.progressText = byId("batchProgressText");
        this.summary = byId("batchSummary");
        this.returnButton = byId("batchReturn");
        this.file = null;
        this.running = null;

        this.openButton.addEventListener("click", () => app.showBatch());
        this.returnButton.addEventListener("click", () => {
            app.showWorksheet();
            // The worksheet puts the focus where the desktop would; where that is nowhere, it
            // comes back to the way here.
            if (!document.activeElement || document.activeElement === document.body)
                this.openButton.focus();
        });
        this.input.addEventListener("change", () => this.choose(this.input.files[0] ?? null));
        this.startButton.addEventListener("click", () => this.start());
        this.cancelButton.addEventListener("click", () => this.cancel());
        this.section.addEventListener("dragover", (event) => {
            if (this.running || !event.dataTransfer?.types.includes("Files"))
                return;
            event.preventDefault();
            event.dataTransfer.dropEffect = "copy";
        });
        this.section.addEventListener("drop", (event) => {
            if (this.running || !event.dataTransfer?.files.length)
                return;
            event.preventDefault();
            try {
                this.input.files = event.dataTransfer.files;
            } catch {
                // An older browser keeps the dropped file without showing it in the input.
            }
            this.choose(event.dataTransfer.files[0]);
        });
    }

    FormShow() {
        this.input.focus();
    }

    // A dropped file that the file input could not take is named beside it.
    choose(file) {
        this.file = file;
        this.fileName.textContent = file && this.input.files[0] !== file ? file.name : "";
    }

    setState(state) {
        this.section.dataset.state = state;
        const running = state === "running";
        for (const control of [this.input, this.nart, this.format, this.startButton, this.returnButton])
            control.disabled = running;
        this.cancelButton.disabled = !running;
    }

    showSummary(lines, messages = [], moreMessages = 0) {
        this.summary.replaceChildren();
        for (const line of lines) {
            const paragraph = document.createElement("p");
            paragraph.textContent = line;
            this.summary.append(paragraph);
        }
        if (messages.length > 0) {
            const list = document.createElement("ul");
            list.className = "batch-messages";
            // A list that scrolls is reached with the keyboard too.
            list.tabIndex = 0;
            list.setAttribute("aria-label", "Messages");
            for (const message of messages) {
                const item = document.createElement("li");
                item.textContent = message;
                list.append(item);
            }
            this.summary.append(list);
        }
        if (moreMessages > 0) {
            const more = document.createElement("p");
            more.textContent = `... and ${moreMessages} more ${moreMessages === 1 ? "message" : "messages"}.`;
            this.summary.append(more);
        }
    }

    async start() {
        const file = this.file;
        if (!file) {
            this.showSummary(["Choose a CSV file first."]);
            this.input.focus();
            return;
        }
        const report = this.format.value === "report";
        const name = scoredName(file.name, report);
        let target;
        if (typeof window.showSaveFilePicker === "function") {
            let handle;
            try {
                handle = await window.showSaveFilePicker({
                    suggestedName: name,
                    types: [report
                        ? { description: "Text files", accept: { "text/plain": [".txt"] } }
                        : { description: "CSV files", accept: { "text/csv": [".csv"] } }],
                });
            } catch (error) {
                if (error.name !== "AbortError")
                    this.showSummary([`Cannot save the output: ${reasonOf(error)}`]);
                return;
            }
            try {
                target = new SavedFile(handle, await handle.createWritable());
            } catch (error) {
                this.showSummary([this.app.core.cannotWriteFile(handle.name, reasonOf(error))]);
                return;
            }
        } else {
            target = new Download(name);
        }
        this.run(file, target, { nartOption: this.nart.checked, report });
    }

    run(file, target, options) {
        let worker;
        try {
            worker = startWorker();
        } catch (error) {
            target.abort();
            this.showSummary([`Nothing was saved: this browser cannot score the file: ${reasonOf(error)}`]);
            this.setState("failed");
            return;
        }
        const running = { worker, target, writeFailure: null, written: 0 };
        this.running = running;
        this.setState("running");
        this.progress.value = 0;
        this.progressText.textContent = `0 rows scored, 0% of ${file.name} read`;
        this.showSummary([]);
        this.cancelButton.focus();
        performance.mark("pelk:batch-start");

        const finish = async (outcome) => {
            worker.terminate();
            if (this.running !== running)
                return;
            const failure = outcome.failure ?? running.writeFailure;
            if (failure) {
                await target.abort();
                this.end("failed", [`Nothing was saved: ${failure}`], outcome);
                return;
            }
            try {
                await target.close();
            } catch (error) {
                await target.abort();
                this.end("failed", [`Nothing was saved: cannot write the file ${target.name}: ${reasonOf(error)}`], outcome);
                return;
            }
            performance.measure("pelk:batch-run", "pelk:batch-start");
            this.progress.value = 1;
            this.end("done", [`Saved as ${target.name}.`], outcome);
        };

        worker.addEventListener("message", (event) => {
            const message = event.data;
            if (this.running !== running)
                return;
            if (message.type === "output") {
                target.write(message.bytes).then(() => {
                    running.written += 1;
                    // The piece's buffer goes back to the worker for the next piece.
                    const { buffer } = message.bytes;
                    worker.postMessage({ type: "written", count: running.written, buffer }, [buffer]);
                }, (error) => {
                    running.writeFailure ??= `cannot write the file ${target.name}: ${reasonOf(error)}`;
                    finish({});
                });
            } else if (message.type === "progress") {
                const share = file.size > 0 ? message.bytesRead / file.size : 1;
                this.progress.value = share;
                this.progressText.textContent = `${message.rowsRead} rows scored, ${Math.floor(share * 100)}% of ${file.name} read`;
            } else if (message.type === "done") {
                finish(message.outcome);
            } else if (message.type === "broken") {
                finish({ failure: `this browser cannot score the file: ${message.reason}` });
            }
        });
        worker.addEventListener("error", (event) => {
            event.preventDefault();
            finish({ failure: `this browser cannot score the file: ${event.message || "the worker failed"}` });
        });
        worker.postMessage({
            type: "start",
            file,
            nartOption: options.nartOption,
            report: options.report,
            decimalSeparator: reportDecimalSeparator(this.app.core),
            wasmBinary: embeddedCoreBytes(),
        });
    }

    // The run's end: its counts and pelk-batch's messages under the first lines.
    end(state, lines, outcome) {
        this.running = null;
        const counts = outcome.rowsRead === undefined ? [] : [
            `Rows read: ${outcome.rowsRead}. Rows with a note: ${outcome.rowsWithNote}.`,
        ];
        this.progressText.textContent = state === "done" ? `${outcome.rowsRead} rows scored, all of the file read` : "";
        this.showSummary([...lines, ...counts], outcome.messages ?? [], outcome.moreMessages ?? 0);
        this.setState(state);
        this.startButton.focus();
    }

    // Ends the run at once: the worker stops, the file being written is given up.
    async cancel() {
        const running = this.running;
        if (!running)
            return;
        this.running = null;
        running.worker.terminate();
        await running.target.abort();
        this.progressText.textContent = "";
        this.showSummary(["Cancelled: nothing was saved."]);
        this.setState("cancelled");
        this.startButton.focus();
    }
}
