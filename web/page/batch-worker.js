// SPDX-License-Identifier: MIT
// "Score a file" runs here, beside the page, so that the page stays responsive and Cancel
// (which ends this worker) takes effect at once. The file is read as a stream, piece by
// piece, into pelk-batch's road of a whole file in the core; the output goes back to the page
// as it is made, and the reading waits while the page has too much of it still to write.
// The hosted page starts this file, which loads the core beside it; the one-file page starts
// it from its own text, with the core's loader before it and the core's bytes in the message.

/* global PelkCore, importScripts */

if (typeof PelkCore === "undefined")
    importScripts("pelk-core.js");

// Pieces of output sent and not yet written that make the reading wait.
const UnwrittenLimit = 4;
// The least room of a piece's buffer.
const PieceSize = 1 << 20;

let sent = 0;
let written = 0;
let wake = null;
// The buffers of written pieces, which the page hands back: the output is carried in the
// same few buffers from start to end, leaving no garbage behind for the browser to collect.
const spare = [];

self.addEventListener("message", (event) => {
    const message = event.data;
    if (message.type === "written") {
        written = message.count;
        if (message.buffer)
            spare.push(message.buffer);
        wake?.();
    } else if (message.type === "start") {
        score(message).catch((error) => {
            self.postMessage({ type: "broken", reason: error && error.message ? error.message : String(error) });
        });
    }
});

function waitForWriting() {
    return new Promise((resolve) => {
        wake = () => {
            if (sent - written <= UnwrittenLimit) {
                wake = null;
                resolve();
            }
        };
        wake();
    });
}

// message: { file, nartOption, report, decimalSeparator, wasmBinary (one-file page only) }
async function score({ file, nartOption, report, decimalSeparator, wasmBinary }) {
    const core = await PelkCore(wasmBinary ? { wasmBinary } : {});
    // The view into the module's memory is copied before the module goes on.
    const send = (view) => {
        const index = spare.findIndex((buffer) => buffer.byteLength >= view.length);
        const buffer = index >= 0 ? spare.splice(index, 1)[0] : new ArrayBuffer(Math.max(view.length, PieceSize));
        const bytes = new Uint8Array(buffer, 0, view.length);
        bytes.set(view);
        sent += 1;
        self.postMessage({ type: "output", bytes }, [buffer]);
    };
    const run = new core.PageBatch({ name: file.name, nartOption, report, decimalSeparator, onOutput: send });
    try {
        const reader = file.stream().getReader();
        let bytesRead = 0;
        for (;;) {
            const { done, value } = await reader.read();
            if (done)
                break;
            bytesRead += value.length;
            const failure = run.feed(value);
            if (failure !== null) {
                self.postMessage({ type: "done", outcome: { ...run.summary(), failure } });
                return;
            }
            self.postMessage({ type: "progress", rowsRead: run.rowsRead(), bytesRead });
            if (sent - written > UnwrittenLimit)
                await waitForWriting();
        }
        self.postMessage({ type: "done", outcome: run.finish() });
    } finally {
        run.delete();
    }
}
