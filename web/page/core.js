// SPDX-License-Identifier: MIT
// The core: the C++ of the desktop program compiled to WebAssembly. Every number, message,
// report line and saved byte comes from it; the page only shows and collects texts.

// The one-file page carries the module's bytes in the page itself (base64), as a page
// opened from disk may load no other file. The hosted page lets the loader fetch them.
export async function loadCore() {
    if (typeof globalThis.PelkCore !== "function")
        throw new Error("the calculator's core did not load");
    const options = {};
    const embedded = embeddedCoreBytes();
    if (embedded)
        options.wasmBinary = embedded;
    return globalThis.PelkCore(options);
}

// The core's bytes that the one-file page carries; null in the hosted page.
export function embeddedCoreBytes() {
    const embedded = document.getElementById("pelk-core-wasm");
    return embedded ? decodeBase64(embedded.textContent.trim()) : null;
}

function decodeBase64(text) {
    const binary = atob(text);
    const bytes = new Uint8Array(binary.length);
    for (let i = 0; i < binary.length; ++i)
        bytes[i] = binary.charCodeAt(i);
    return bytes;
}

// JavaScript strings may hold lone surrogates, which have no UTF-8 form; the core would see
// three bytes where the desktop sees one character it cannot write.
export function wellFormed(text) {
    return typeof text.toWellFormed === "function" ? text.toWellFormed() : text;
}

// The decimal separator that the browser's first preferred language writes; the core
// decides what the reports use (the point where Windows-1252 cannot write it).
// The language's separator is looked up once for each language the browser reports.
const separators = new Map();

export function reportDecimalSeparator(core) {
    const language = navigator.language;
    if (!separators.has(language)) {
        let separator = "";
        try {
            const parts = new Intl.NumberFormat(language).formatToParts(1.5);
            separator = parts.find((part) => part.type === "decimal")?.value ?? "";
        } catch {
            separator = "";
        }
        separators.set(language, core.reportSeparator(separator));
    }
    return separators.get(language);
}

// Bytes as a string of one character per byte (codes 0 to 255), as localStorage keeps them.
export function byteString(bytes) {
    let text = "";
    for (let i = 0; i < bytes.length; i += 8192)
        text += String.fromCharCode(...bytes.subarray(i, i + 8192));
    return text;
}

// The results text holds its lines with CR LF; a textarea shows and gives them with LF.
export function withCrLf(text) {
    return text.replace(/\n/g, "\r\n");
}

export function withLineFeeds(text) {
    return text.replace(/\r\n?/g, "\n");
}

// A failure's reason for an error box.
export function reasonOf(error) {
    return error && error.message ? error.message : String(error);
}
