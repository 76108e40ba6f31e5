// SPDX-License-Identifier: MIT
// "Score a file" in Debian's chromium: a table of files scored in the page and by a native
// pelk-batch, the output bytes, messages and failures compared; the 2-million-row file
// streamed with the memory of the page's process watched; Cancel; the view's accessibility
// and the keyboard alone; the hosted site offline.
// Needs PELK_WEB_BUILD (the build-web folder) and PELK_BATCH (a native pelk-batch).

import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { copyFileSync, createReadStream, createWriteStream, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { pathToFileURL } from "node:url";
import { after, before, test } from "node:test";
import { launchBrowser } from "./browser.mjs";
import { batchPath, repositoryRoot, webBuild } from "./paths.mjs";
import { expectAccessible, focused, newSession, record, waitReady, withHostedSite } from "./session.mjs";

const onePage = pathToFileURL(join(webBuild, "pelk.html")).href;
const fixtures = join(repositoryRoot, "tests", "batch", "fixtures");

let browser;
let folder;
before(async () => {
    browser = await launchBrowser();
    folder = mkdtempSync(join(tmpdir(), "pelk-web-batch-"));
});
after(async () => {
    await browser?.close();
    if (folder)
        rmSync(folder, { recursive: true, force: true });
});

// A file in the test's folder: given bytes, or a copy of another file.
function file(name, content) {
    const path = join(folder, name);
    if (Buffer.isBuffer(content) || typeof content === "string")
        writeFileSync(path, content);
    else
        copyFileSync(content.copyOf, path);
    return name;
}

// pelk-batch on a file of the test's folder, named as the page names it.
function pelkBatch(name, { nart = true, report = false, locale = "C.UTF-8" } = {}) {
    assert.ok(batchPath, "PELK_BATCH names a native pelk-batch");
    const args = [...(nart ? [] : ["--no-nart"]), ...(report ? ["--format", "report"] : []), name];
    const run = spawnSync(batchPath, args, { cwd: folder, env: { ...process.env, LC_ALL: locale }, maxBuffer: 1 << 30 });
    return { status: run.status, out: run.stdout, err: run.stderr.toString("utf8") };
}

const viewState = (page) => page.$eval("#batchView", (view) => view.dataset.state);

async function openView(page) {
    await page.click("#openBatch");
    assert.equal(await page.title(), "Score a file");
}

async function chooseOptions(page, { nart = true, report = false }) {
    if (await page.isChecked("#batchNart") !== nart)
        await page.click("#batchNart");
    await page.selectOption("#batchFormat", report ? "report" : "csv");
}

// Scores a file of the test's folder in the page's view, through the fake save dialog;
// gives how the run ended, the bytes saved (null when nothing was), the summary's lines and
// its messages.
async function scoreInPage(page, name, options = {}) {
    await page.setInputFiles("#batchInput", join(folder, name));
    await chooseOptions(page, options);
    const counts = () => page.evaluate(() => ({ saved: window.pelkTest.saved.length, aborts: window.pelkTest.aborts }));
    const before = await counts();
    await page.$eval("#batchView", (view) => { view.dataset.state = "starting"; });
    await page.click("#batchStart");
    await page.waitForFunction(() => ["done", "failed", "cancelled"].includes(document.getElementById("batchView").dataset.state));
    const after = await counts();
    // The bytes of this run only, then given up in the page, so that runs do not pile up there.
    const saved = after.saved > before.saved ? Buffer.from(await page.evaluate((index) => {
        const bytes = window.pelkTest.saved[index].bytes;
        window.pelkTest.saved[index].bytes = [];
        return bytes;
    }, before.saved)) : null;
    const pickerName = await page.evaluate(() => window.pelkTest.pickerNames.at(-1));
    const summary = await page.$$eval("#batchSummary > p", (lines) => lines.map((line) => line.textContent));
    const messages = await page.$$eval("#batchSummary li", (items) => items.map((item) => item.textContent));
    return { state: await viewState(page), saved, summary, messages, aborts: after.aborts - before.aborts, pickerName };
}

function expectSame(page, expected, name, options) {
    const what = `${name} ${JSON.stringify(options)}`;
    const errLines = expected.err === "" ? [] : expected.err.replace(/\n$/, "").split("\n");
    if (expected.status === 2) {
        assert.equal(page.state, "failed", what);
        assert.equal(page.saved, null, `${what}: nothing saved`);
        assert.equal(page.aborts, 1, `${what}: the file being written is given up`);
        assert.equal(errLines.length, 1, what);
        assert.equal(page.summary[0], `Nothing was saved: ${errLines[0].replace(/^pelk-batch: /, "")}`, what);
        return;
    }
    assert.equal(page.state, "done", what);
    assert.ok(page.saved?.equals(expected.out), `${what}: pelk-batch's bytes`);
    assert.deepEqual(page.messages, errLines.slice(0, 100), `${what}: pelk-batch's messages`);
    assert.equal(page.summary[0], `Saved as ${page.pickerName}.`, what);
    assert.match(page.summary[1], /^Rows read: \d+\. Rows with a note: \d+\.$/, what);
    if (errLines.length > 100)
        assert.equal(page.summary.at(-1), `... and ${errLines.length - 100} more messages.`, what);
}

test("a table of files gives pelk-batch's bytes, messages and failures, both options and both formats", async () => {
    const golden = readFileSync(join(repositoryRoot, "tests", "golden", "inputs.csv"), "latin1")
        .split("\n").filter((line) => !line.startsWith("#")).join("\n");
    const files = [
        // name, the options to run it with (all four when none are named)
        [file("golden.csv", Buffer.from(golden, "latin1")), [{}, { nart: false, report: true }]],
        [file("quoting.csv", { copyOf: join(fixtures, "quoting.csv") }), [{}]],
        [file("errors.csv", { copyOf: join(fixtures, "errors.csv") }), null],
        [file("report.csv", { copyOf: join(fixtures, "report.csv") }), null],
        [file("too_many_steps.csv", { copyOf: join(fixtures, "too_many_steps.csv") }), [{}, { report: true }]],
        [file("one_column.csv", { copyOf: join(fixtures, "one_column.csv") }), [{}, { nart: false }]],
        [file("no-bom.csv", "id,raw,nart,comment\n1,25,20,caf\u00e9 \u2713\n2,12,35,\"a, \"\"b\"\"\"\n"), [{}]],
        [file("cr-only.csv", "id,raw,nart\r1,25,20\r2,\"x\ry\",20\r3,30.1,0\r"), [{}, { report: true }]],
        [file("reordered.csv", "nart,Extra ,RAW\r\n20,a,25\r\n,b,12\r\n"), [{}, { nart: false }]],
        [file("no-nart-column.csv", "id,raw\n1,25\n"), [{}, { nart: false, report: true }]],
        [file("two-raw.csv", "raw,nart,Raw\n1,2,3\n"), [{}]],
        [file("header-only.csv", "id,raw,nart\r\n"), [{}, { report: true }]],
        [file("empty.csv", ""), [{}]],
        [file("binary.png", { copyOf: join(repositoryRoot, "web", "page", "icon-192.png") }), [{}]],
        [file("ragged.csv", { copyOf: join(fixtures, "ragged.csv") }), [{}]],
        [file("stray_quote.csv", { copyOf: join(fixtures, "stray_quote.csv") }), [{}]],
        [file("unterminated.csv", { copyOf: join(fixtures, "unterminated.csv") }), [{}]],
        [file("utf16.csv", Buffer.from("\ufeffraw,nart\r\n25,20\r\n", "utf16le")), [{}]],
        [file("ctrl-z.csv", "raw,nart\r\n25,20\r\n\x1a"), [{}]],
    ];
    const every = [{}, { nart: false }, { report: true }, { nart: false, report: true }];
    const s = await newSession(browser.browser, { url: onePage });
    const { page, requests } = s;
    await openView(page);
    for (const [name, optionsList] of files) {
        for (const options of optionsList ?? every) {
            const expected = pelkBatch(name, options);
            const scored = await scoreInPage(page, name, options);
            expectSame(scored, expected, name, options);
            if (expected.status !== 2)
                assert.equal(scored.pickerName, name.replace(/\.[^.]*$/, "") + (options.report ? "-scored.txt" : "-scored.csv"));
        }
    }
    const { pickerOptions } = await record(page);
    assert.deepEqual(pickerOptions.at(-1).types, [{ description: "CSV files", accept: { "text/csv": [".csv"] } }]);
    // The one-file page loaded nothing, its worker included.
    assert.deepEqual(requests.filter((url) => !/^(file|data|blob):/.test(url)), []);
    await s.close();
});

test("a German browser's report takes the decimal comma, as pelk-batch under de_DE", async () => {
    const s = await newSession(browser.browser, { url: onePage, context: { locale: "de-DE" } });
    const { page } = s;
    await openView(page);
    const name = file("german.csv", { copyOf: join(fixtures, "report.csv") });
    for (const options of [{ report: true }, {}]) {
        const expected = pelkBatch(name, { ...options, locale: "de_DE.UTF-8" });
        const scored = await scoreInPage(page, name, options);
        expectSame(scored, expected, name, options);
        if (options.report)
            assert.ok(scored.saved.includes(Buffer.from("premorbid raw score on PELK = 23,7\r\n")));
    }
    await s.close();
});

test("a file dropped onto the view, without a save dialog, downloads as NAME-scored", async () => {
    const s = await newSession(browser.browser, { url: onePage, picker: false });
    const { page } = s;
    await openView(page);
    const name = file("report.csv", { copyOf: join(fixtures, "report.csv") });
    await page.$eval("#batchView", (view, text) => {
        const transfer = new DataTransfer();
        transfer.items.add(new File([text], "report.csv", { type: "text/csv" }));
        for (const type of ["dragover", "drop"])
            view.dispatchEvent(new DragEvent(type, { dataTransfer: transfer, bubbles: true, cancelable: true }));
    }, readFileSync(join(folder, name), "latin1"));
    assert.equal(await page.$eval("#batchInput", (input) => input.files[0]?.name), "report.csv");
    await page.selectOption("#batchFormat", "report");
    const [download] = await Promise.all([page.waitForEvent("download"), page.click("#batchStart")]);
    await page.waitForFunction(() => document.getElementById("batchView").dataset.state === "done");
    assert.equal(download.suggestedFilename(), "report-scored.txt");
    const chunks = [];
    for await (const chunk of await download.createReadStream())
        chunks.push(chunk);
    assert.ok(Buffer.concat(chunks).equals(pelkBatch(name, { report: true }).out));
    await s.close();
});

test("every state of the view passes axe-core; Cancel in the middle saves nothing and ends at once", async () => {
    const s = await newSession(browser.browser, { url: onePage });
    const { page } = s;
    await openView(page);
    await expectAccessible(page, "the view, before a file is chosen");
    await page.click("#batchStart");
    assert.deepEqual(await page.$$eval("#batchSummary > p", (lines) => lines.map((line) => line.textContent)),
        ["Choose a CSV file first."]);
    assert.equal(await focused(page), "batchInput");
    // The file's writing is held, as on a slow disk: the reading waits for it, and the run
    // stays under way until it is cancelled.
    const large = file("cancelled.csv", "id,raw,nart\n" + "7,25,20\n".repeat(300_000));
    await page.evaluate(() => { window.pelkTest.holdWrite = true; });
    await page.setInputFiles("#batchInput", join(folder, large));
    await page.click("#batchStart");
    await page.waitForFunction(() => /^[1-9]/.test(document.getElementById("batchProgressText").textContent));
    assert.equal(await viewState(page), "running");
    assert.equal(await focused(page), "batchCancel");
    await expectAccessible(page, "a run under way");
    await page.keyboard.press("Enter");  // Cancel
    assert.equal(await viewState(page), "cancelled");
    const after = await record(page);
    assert.deepEqual(after.saved, []);
    assert.equal(after.aborts, 1);
    assert.deepEqual(await page.$$eval("#batchSummary > p", (lines) => lines.map((line) => line.textContent)),
        ["Cancelled: nothing was saved."]);
    assert.equal(await focused(page), "batchStart");
    await expectAccessible(page, "a cancelled run");
    await page.evaluate(() => { window.pelkTest.holdWrite = false; });

    const errors = file("errors.csv", { copyOf: join(fixtures, "errors.csv") });
    assert.equal((await scoreInPage(page, errors)).state, "done");
    await expectAccessible(page, "a run done, with its messages");
    const ragged = file("ragged.csv", { copyOf: join(fixtures, "ragged.csv") });
    assert.equal((await scoreInPage(page, ragged)).state, "failed");
    await expectAccessible(page, "a failed run");
    await s.close();
});

test("the keyboard alone reaches every control of the view and back", async () => {
    const s = await newSession(browser.browser, { url: onePage });
    const { page } = s;
    // Asked for early: the browser intercepts the file chooser from then on.
    const chooser = page.waitForEvent("filechooser", { timeout: 120_000 });
    // From the worksheet: its last button, then the way to the view.
    for (let i = 0; i < 7; ++i)
        await page.keyboard.press("Tab");
    assert.equal(await focused(page), "openBatch");
    await page.keyboard.press("Enter");
    assert.equal(await focused(page), "batchInput");
    const name = file("keyboard.csv", { copyOf: join(fixtures, "errors.csv") });
    await page.keyboard.press("Space");
    await (await chooser).setFiles(join(folder, name));
    const order = [await focused(page)];
    for (let i = 0; i < 4; ++i) {
        await page.keyboard.press("Tab");
        order.push(await focused(page));
    }
    assert.deepEqual(order, ["batchInput", "batchNart", "batchFormat", "batchStart", "batchReturn"]);
    await page.keyboard.press("Shift+Tab");
    await page.keyboard.press("Shift+Tab");
    await page.keyboard.press("ArrowDown");  // the report format
    await page.keyboard.press("Shift+Tab");
    await page.keyboard.press("Space");  // --no-nart
    assert.deepEqual([await page.isChecked("#batchNart"), await page.inputValue("#batchFormat")], [false, "report"]);
    await page.keyboard.press("Tab");
    await page.keyboard.press("Tab");
    await page.$eval("#batchView", (view) => { view.dataset.state = "starting"; });
    await page.keyboard.press("Enter");
    await page.waitForFunction(() => document.getElementById("batchView").dataset.state === "done");
    const saved = Buffer.from((await record(page)).saved.at(-1).bytes);
    assert.ok(saved.equals(pelkBatch(name, { nart: false, report: true }).out));
    assert.equal(await focused(page), "batchStart");
    await page.keyboard.press("Tab");
    await page.keyboard.press("Tab");  // past the list of messages
    assert.equal(await focused(page), "batchReturn");
    await page.keyboard.press("Enter");
    assert.equal(await page.title(), "PELK.EXE: Scaled scores, confidence limits, and premorbid vs obtained scores on the PELK");
    assert.equal(await focused(page), "txtInput1");
    await s.close();
});

// FNV-1a over bytes, 32 bits: the same function in the page's fake file and here.
function fnv1a(hash, bytes) {
    for (const byte of bytes)
        hash = Math.imul(hash ^ byte, 0x01000193) >>> 0;
    return hash;
}

// The resident peak (VmHWM) of the browser's renderer processes, in bytes.
async function rendererPeak(cdpBrowser) {
    const session = await cdpBrowser.newBrowserCDPSession();
    const { processInfo } = await session.send("SystemInfo.getProcessInfo");
    await session.detach();
    let peak = 0;
    for (const process of processInfo.filter((info) => info.type === "renderer")) {
        const status = readFileSync(`/proc/${process.id}/status`, "utf8");
        peak = Math.max(peak, Number(/VmHWM:\s+(\d+) kB/.exec(status)[1]) * 1024);
    }
    return peak;
}

test("two million rows stream through in the memory of a few pieces, with pelk-batch's bytes", async () => {
    const rows = 2_000_000;
    const name = "two-million.csv";
    await new Promise((resolve, reject) => {
        const out = createWriteStream(join(folder, name));
        out.on("error", reject);
        out.on("finish", resolve);
        const scores = [["25", "20"], ["12", "35"], ["50", "0"], ["4x", "20"]];
        let i = 0;
        const writeSome = () => {
            let piece = i === 0 ? "id,raw,nart\n" : "";
            for (; i < rows && piece.length < 1 << 20; ++i)
                piece += `${i},${scores[i % 4][0]},${scores[i % 4][1]}\n`;
            if (i < rows ? out.write(piece) : (out.end(piece), false))
                writeSome();
            else if (i < rows)
                out.once("drain", writeSome);
        };
        writeSome();
    });
    const expected = spawnSync(batchPath, [name, "-o", "expected.csv"],
        { cwd: folder, env: { ...process.env, LC_ALL: "C.UTF-8" }, stdio: "ignore" });
    assert.equal(expected.status, 1);
    let expectedHash = 0x811c9dc5;
    let expectedLength = 0;
    for await (const chunk of createReadStream(join(folder, "expected.csv"))) {
        expectedHash = fnv1a(expectedHash, chunk);
        expectedLength += chunk.length;
    }
    rmSync(join(folder, "expected.csv"));

    // A browser of its own, so that its renderer's peak is this run's; a save dialog whose
    // file keeps only the length and the hash of what is written.
    const own = await launchBrowser();
    try {
        const context = await own.browser.newContext();
        await context.addInitScript(() => {
            window.written = { length: 0, hash: 0x811c9dc5, closed: false };
            window.showSaveFilePicker = async (options) => ({
                name: options.suggestedName,
                createWritable: async () => ({
                    write: async (data) => {
                        let hash = window.written.hash;
                        for (const byte of data)
                            hash = Math.imul(hash ^ byte, 0x01000193) >>> 0;
                        window.written.hash = hash;
                        window.written.length += data.byteLength;
                    },
                    close: async () => { window.written.closed = true; },
                    abort: async () => {},
                }),
            });
        });
        const page = await context.newPage();
        await page.goto(onePage);
        await waitReady(page);
        await openView(page);
        const loaded = await rendererPeak(own.browser);
        await page.setInputFiles("#batchInput", join(folder, name));
        await page.click("#batchStart");
        await page.waitForFunction(() => ["done", "failed"].includes(document.getElementById("batchView").dataset.state),
            null, { timeout: 600_000 });
        const written = await page.evaluate(() => window.written);
        assert.deepEqual(written, { length: expectedLength, hash: expectedHash, closed: true });
        const summary = await page.$$eval("#batchSummary > p", (lines) => lines.map((line) => line.textContent));
        assert.deepEqual(summary.slice(0, 3), ["Saved as two-million-scored.csv.",
            `Rows read: ${rows}. Rows with a note: ${rows / 4}.`, `... and ${rows / 4 - 100} more messages.`]);
        const peak = await rendererPeak(own.browser);
        console.log(`two million rows: input ${(readFileSync(join(folder, name)).length / 1e6).toFixed(1)} MB, output ` +
            `${(expectedLength / 1e6).toFixed(1)} MB; the page's renderer at ${(loaded / 1e6).toFixed(0)} MB once loaded, ` +
            `at most ${(peak / 1e6).toFixed(0)} MB during the run`);
        // Holding the output, or the input, would take far more.
        assert.ok(peak - loaded < expectedLength / 2, `the renderer grew by ${peak - loaded} bytes`);
    } finally {
        await own.close();
    }
});

test("the hosted site scores a file offline after its first visit", async () => {
    await withHostedSite(browser.browser, async (page, goOffline) => {
        await goOffline();
        await openView(page);
        const name = file("offline.csv", { copyOf: join(fixtures, "errors.csv") });
        expectSame(await scoreInPage(page, name), pelkBatch(name), name, {});
    });
});

test("a save dialog dismissed starts nothing; a write that fails saves nothing and says why", async () => {
    const s = await newSession(browser.browser, { url: onePage });
    const { page } = s;
    await openView(page);
    const name = file("refused.csv", { copyOf: join(fixtures, "errors.csv") });
    await page.setInputFiles("#batchInput", join(folder, name));
    // Dismissed: no message, no run, nothing given up.
    await page.evaluate(() => { window.pelkTest.pickerAnswers.push(null); });
    await page.click("#batchStart");
    await page.waitForFunction(() => window.pelkTest.pickerNames.length === 1);
    // A task later than the dialog's answer, by which the view has taken it.
    await page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 0)));
    assert.deepEqual(await page.$$eval("#batchSummary > *", (lines) => lines.map((line) => line.textContent)), []);
    assert.equal(await viewState(page), "idle");
    assert.equal((await record(page)).aborts, 0);
    // The disk full at the first piece: the file is given up once, the run ends as failed.
    await page.evaluate(() => { window.pelkTest.failWrite = true; });
    const scored = await scoreInPage(page, name);
    assert.equal(scored.state, "failed");
    assert.equal(scored.saved, null);
    assert.equal(scored.aborts, 1);
    assert.equal(scored.summary[0], "Nothing was saved: cannot write the file refused-scored.csv: The disk is full.");
    await s.close();
});

test("the proposed name puts -scored before the last extension only; a leading dot is no extension", async () => {
    const s = await newSession(browser.browser, { url: onePage });
    const { page } = s;
    await openView(page);
    const cases = [
        // file, report format, the name proposed
        [".csv", false, ".csv-scored.csv"],
        ["visit.2.csv", true, "visit.2-scored.txt"],
        ["no extension", false, "no extension-scored.csv"],
    ];
    for (const [name, report, proposed] of cases) {
        file(name, { copyOf: join(fixtures, "errors.csv") });
        const scored = await scoreInPage(page, name, { report });
        assert.equal(scored.state, "done", name);
        assert.equal(scored.pickerName, proposed, name);
    }
    await s.close();
});
