// SPDX-License-Identifier: MIT
// What the page's browser tests do as a person would, and what they read back.

import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { createSiteServer, listen } from "../tools/serve.mjs";
import { batchPath, webBuild } from "./paths.mjs";

const axePath = createRequire(import.meta.url).resolve("axe-core/axe.min.js");

// Watches what the page asks of the browser: the tone, printing, closing the window and the
// save-file picker (a fake that keeps the bytes written; the real one is a system dialog).
function instrument({ picker }) {
    const record = { beeps: 0, prints: [], closes: 0, pickerNames: [], pickerOptions: [], pickerAnswers: [], saved: [], aborts: 0 };
    window.pelkTest = record;
    const start = OscillatorNode.prototype.start;
    OscillatorNode.prototype.start = function (...args) {
        record.beeps += 1;
        return start.apply(this, args);
    };
    window.print = () => {
        record.prints.push({
            text: document.getElementById("printText").textContent,
            reportOnly: document.documentElement.classList.contains("printing-report"),
        });
        if (!record.holdPrint)
            window.dispatchEvent(new Event("afterprint"));
    };
    window.close = () => { record.closes += 1; };
    if (!picker) {
        delete window.showSaveFilePicker;
        return;
    }
    window.showSaveFilePicker = async (options) => {
        record.pickerNames.push(options.suggestedName);
        record.pickerOptions.push(JSON.parse(JSON.stringify(options)));
        const answer = record.pickerAnswers.length > 0 ? record.pickerAnswers.shift() : options.suggestedName;
        if (answer === null)
            throw new DOMException("The user aborted a request.", "AbortError");
        return {
            name: answer,
            createWritable: async () => {
                const chunks = [];
                // A held write fails once the file is given up, as a real file's does.
                let giveUp;
                const givenUp = new Promise((resolve, reject) => { giveUp = reject; });
                givenUp.catch(() => {});
                return {
                    write: async (data) => {
                        // A test may hold the writing, as a slow disk would.
                        if (record.holdWrite)
                            await givenUp;
                        if (record.failWrite)
                            throw new DOMException("The disk is full.", "QuotaExceededError");
                        for (const byte of new Uint8Array(data))
                            chunks.push(byte);
                    },
                    close: async () => { record.saved.push({ name: answer, bytes: chunks }); },
                    abort: async () => {
                        record.aborts += 1;
                        giveUp(new DOMException("The stream was aborted.", "AbortError"));
                    },
                };
            },
        };
    };
}

export async function newSession(browser, { url, picker = true, context: contextOptions = {} }) {
    return sessionIn(await browser.newContext(contextOptions), { url, picker });
}

// A session in a context of the caller's (a persistent profile, say); closing it closes the context.
export async function sessionIn(context, { url, picker = true }) {
    await context.addInitScript(instrument, { picker });
    const requests = [];
    context.on("request", (request) => requests.push(request.url()));
    const page = await context.newPage();
    const errors = [];
    page.on("pageerror", (error) => errors.push(error));
    await page.goto(url);
    await waitReady(page);
    return {
        page,
        context,
        requests,
        errors,
        async close() {
            await context.close();
            assert.deepEqual(errors.map(String), [], "the page raised no error");
        },
    };
}

export async function waitReady(page) {
    await page.waitForFunction(() => performance.getEntriesByName("pelk:ready").length > 0);
}

// The hosted site, first visited online until its service worker controls the page; use(page,
// goOffline) then runs, where goOffline() stops the server, cuts the network and reloads the
// page from what the worker kept.
export async function withHostedSite(browser, use) {
    const server = createSiteServer(join(webBuild, "site"));
    const address = await listen(server, 0);
    let s;
    try {
        s = await newSession(browser, { url: address });
        const { page, context } = s;
        await page.waitForFunction(() => navigator.serviceWorker.controller !== null);
        await use(page, async () => {
            const closed = new Promise((resolve) => server.close(resolve));
            server.closeAllConnections();
            await closed;
            await context.setOffline(true);
            await page.reload();
            await waitReady(page);
        });
    } finally {
        await s?.close();
        if (server.listening)
            server.close();
    }
}

export const focused = (page) => page.evaluate(() => document.activeElement?.id ?? "");
export const valueOf = (page, id) => page.locator(`#${id}`).inputValue();
export const isShown = (page, id) => page.locator(`#${id}`).isVisible();
export const record = (page) => page.evaluate(() => window.pelkTest);
export const stored = (page) => page.evaluate(() => localStorage.getItem("quorvale.txt"));

// The open box: its title (the dialog's accessible name), text and buttons; null when none.
export async function openBox(page) {
    return page.evaluate(() => {
        const dialog = document.getElementById("messageBox");
        if (!dialog.open)
            return null;
        const title = document.getElementById(dialog.getAttribute("aria-labelledby")).textContent;
        const text = dialog.querySelector(".message").textContent;
        const buttons = [...dialog.querySelectorAll("button")].filter((button) => !button.hidden).map((button) => button.textContent);
        return { role: dialog.getAttribute("role"), title, text, buttons, focused: document.activeElement.textContent };
    });
}

// Checks the open box and closes it with a key (Enter presses the focused button).
export async function expectBox(page, { text, title = "Warning", buttons = ["OK"], key = "Enter", when = "" }) {
    const box = await openBox(page);
    assert.ok(box, `a box saying ${JSON.stringify(text)} ${when}`);
    assert.deepEqual(box, { role: "alertdialog", title, text, buttons, focused: buttons.includes("No") ? "No" : "OK" });
    if (key)
        await page.keyboard.press(key);
    assert.equal(await openBox(page), null);
}

export async function typeInto(page, id, text) {
    await page.click(`#${id}`, { clickCount: 3 });
    if (text === "")
        await page.keyboard.press("Backspace");
    else
        await page.keyboard.type(text);
}

// The two scores, each typed over what its field held.
export async function enterScores(page, raw, nart) {
    await typeInto(page, "txtInput1", raw);
    await typeInto(page, "txtInput2", nart);
}

// Save Output through the fake picker: the bytes written.
export async function saveOutput(page) {
    const before = (await record(page)).saved.length;
    await page.click("#cmdSaveOutput");
    await page.waitForFunction((count) => window.pelkTest.saved.length > count, before);
    return Buffer.from((await record(page)).saved[before].bytes);
}

// pelk-batch's report for the rows [raw, nart], under a locale.
export function batchReport(rows, { nart = true, locale = "C.UTF-8" } = {}) {
    assert.ok(batchPath, "PELK_BATCH names a native pelk-batch");
    const folder = mkdtempSync(join(tmpdir(), "pelk-web-batch-"));
    try {
        const input = join(folder, "rows.csv");
        const output = join(folder, "report.txt");
        writeFileSync(input, ["raw,nart", ...rows.map((row) => row.join(","))].join("\n") + "\n");
        execFileSync(batchPath, ["--format", "report", ...(nart ? [] : ["--no-nart"]), "-o", output, input],
            { stdio: ["ignore", "ignore", "pipe"], env: { ...process.env, LC_ALL: locale } });
        return readFileSync(output);
    } finally {
        rmSync(folder, { recursive: true, force: true });
    }
}

// axe-core's WCAG 2.1 A and AA rules on the page as it is now.
export async function expectAccessible(page, state) {
    if (!await page.evaluate(() => "axe" in window))
        await page.addScriptTag({ path: axePath });
    const violations = await page.evaluate(async () => {
        const result = await window.axe.run(document, {
            runOnly: { type: "tag", values: ["wcag2a", "wcag2aa", "wcag21a", "wcag21aa"] },
        });
        return result.violations.map((violation) => `${violation.id}: ${violation.nodes.map((node) => node.target.join(" ")).join(", ")}`);
    });
    assert.deepEqual(violations, [], `no accessibility violation in ${state}`);
}
