// SPDX-License-Identifier: MIT
// The browser page's figures (a benchmark, not a test): the weight of pelk.html and of site/
// (raw and gzip), the time from navigation to a ready worksheet, one typical Compute and the
// worst case (raw 30.1, NART 0) in headless chromium, against the native core in the same run;
// and "Score a file" on 200,000 rows, rows per second in chromium against native pelk-batch.
// Usage: node web/bench/bench.mjs BUILD_WEB NATIVE_ARITHMETIC_BENCHMARK PELK_BATCH   (web/bench/run.sh)

import { execFileSync, spawnSync } from "node:child_process";
import { mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { pathToFileURL } from "node:url";
import { gzipSync } from "node:zlib";
import { launchBrowser } from "../test/browser.mjs";
import { createSiteServer, listen } from "../tools/serve.mjs";

const [build, nativeBenchmark, nativeBatch] = process.argv.slice(2);
if (!build || !nativeBenchmark || !nativeBatch) {
    console.error("usage: node bench.mjs BUILD_WEB NATIVE_ARITHMETIC_BENCHMARK PELK_BATCH");
    process.exit(2);
}

const kilobytes = (bytes) => `${(bytes / 1024).toFixed(1)} KB`;
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const milliseconds = (value) => `${value.toFixed(value < 10 ? 3 : 1)} ms`;

function weight(files) {
    let raw = 0;
    let gzip = 0;
    for (const file of files) {
        const content = readFileSync(file);
        raw += content.length;
        gzip += gzipSync(content, { level: 9 }).length;
    }
    return `${kilobytes(raw)} raw, ${kilobytes(gzip)} gzip`;
}

// The time from navigation to the ready worksheet; for the hosted page, whether its service
// worker served it, and the page waits until the worker is active for the next visit.
async function readyTime(context, url) {
    const page = await context.newPage();
    await page.goto(url);
    await page.waitForFunction(() => performance.getEntriesByName("pelk:ready").length > 0);
    const time = await page.evaluate(() => performance.getEntriesByName("pelk:ready")[0].startTime);
    const served = await page.evaluate(async () => {
        if (!("serviceWorker" in navigator) || location.protocol === "file:")
            return null;
        const controlled = navigator.serviceWorker.controller !== null;
        await navigator.serviceWorker.ready;
        return controlled;
    });
    await page.close();
    return { time, served };
}

// The core's share of a Compute (pelk:compute) and the whole command up to the appended
// report (pelk:compute-command), as the page measures them.
async function computeTimes(page, raw, nart, runs) {
    const core = [];
    const command = [];
    for (const [id, text] of [["#txtInput1", raw], ["#txtInput2", nart]]) {
        await page.click(id, { clickCount: 3 });
        await page.keyboard.type(text);
    }
    for (let i = 0; i < runs; ++i) {
        await page.evaluate(() => performance.clearMeasures());
        await page.click("#cmdCompute");
        if (await page.evaluate(() => document.getElementById("messageBox").open))
            await page.click("#boxOk");
        await page.waitForFunction(() => performance.getEntriesByName("pelk:compute-command").length > 0);
        core.push(await page.evaluate(() => performance.getEntriesByName("pelk:compute")[0].duration));
        command.push(await page.evaluate(() => performance.getEntriesByName("pelk:compute-command")[0].duration));
        await page.click("#cmdReturn");
    }
    return { core: median(core), command: median(command) };
}

// The benchmark prints its goals after its console table, so its figures are read from the
// JSON file it writes beside.
function nativeTimes() {
    const work = mkdtempSync(join(tmpdir(), "pelk-bench-"));
    try {
        const out = join(work, "native.json");
        execFileSync(nativeBenchmark, ["--benchmark_filter=BM_(TypicalRow|WorstCase)Integer$",
            `--benchmark_out=${out}`, "--benchmark_out_format=json", "--benchmark_min_time=0.5"], { stdio: "ignore" });
        const factor = { ns: 1e-6, us: 1e-3, ms: 1 };
        const times = {};
        for (const entry of JSON.parse(readFileSync(out, "utf8")).benchmarks)
            times[entry.name] = entry.real_time * factor[entry.time_unit];
        return { typical: times.BM_TypicalRowInteger, worst: times.BM_WorstCaseInteger };
    } finally {
        rmSync(work, { recursive: true, force: true });
    }
}

// 200,000 rows of typical whole-number scores, the same every run (as bench/BatchBenchmark.cpp).
const BatchRows = 200_000;
function batchInput(folder) {
    let state = 20240601;
    const next = (low, high) => {
        state = (Math.imul(state, 1103515245) + 12345) >>> 0;
        return low + (state >>> 8) % (high - low + 1);
    };
    const lines = ["id,raw,nart"];
    for (let id = 1; id <= BatchRows; ++id)
        lines.push(`${id},${next(10, 40)},${next(5, 40)}`);
    const path = join(folder, "rows.csv");
    writeFileSync(path, lines.join("\n") + "\n");
    return path;
}

// Native pelk-batch's wall time on the file, output to /dev/null.
function nativeBatchTime(input) {
    const start = process.hrtime.bigint();
    const run = spawnSync(nativeBatch, [input], { stdio: ["ignore", "ignore", "ignore"], env: { ...process.env, LC_ALL: "C.UTF-8" } });
    if (run.status !== 0)
        throw new Error(`pelk-batch ended with ${run.status}`);
    return Number(process.hrtime.bigint() - start) / 1e6;
}

// The page's time from Start to the saved file (pelk:batch-run), the save dialog a fake whose
// file takes the bytes and drops them.
async function pageBatchTime(page, input) {
    await page.setInputFiles("#batchInput", input);
    await page.evaluate(() => {
        performance.clearMeasures();
        document.getElementById("batchView").dataset.state = "starting";
    });
    await page.click("#batchStart");
    await page.waitForFunction(() => ["done", "failed"].includes(document.getElementById("batchView").dataset.state));
    return page.evaluate(() => performance.getEntriesByName("pelk:batch-run")[0].duration);
}

const site = join(build, "site");
console.log(`pelk.html: ${weight([join(build, "pelk.html")])}`);
console.log(`site/:     ${weight(readdirSync(site).map((name) => join(site, name)))}`);

const browser = await launchBrowser();
const server = createSiteServer(site);
const address = await listen(server, 0);
try {
    const onePage = pathToFileURL(join(build, "pelk.html")).href;
    const loads = 7;
    const fromDisk = [];
    const firstVisit = [];
    const laterVisit = [];
    for (let i = 0; i < loads; ++i) {
        const context = await browser.newContext();
        fromDisk.push((await readyTime(context, onePage)).time);
        const first = await readyTime(context, address);
        const later = await readyTime(context, address);
        if (first.served || !later.served)
            throw new Error("the service worker served the first visit, or not the later one");
        firstVisit.push(first.time);
        laterVisit.push(later.time);
        await context.close();
    }
    console.log(`ready (navigation to a ready worksheet, median of ${loads}):`);
    console.log(`  pelk.html from disk ${milliseconds(median(fromDisk))}; site first visit ${milliseconds(median(firstVisit))}, ` +
        `later visit (service worker) ${milliseconds(median(laterVisit))}`);

    const page = await browser.context.newPage();
    await page.goto(onePage);
    await page.waitForFunction(() => performance.getEntriesByName("pelk:ready").length > 0);
    const typical = await computeTimes(page, "25", "20", 21);
    const worst = await computeTimes(page, "30.1", "0", 7);
    const native = nativeTimes();
    console.log("Compute in chromium (median; core = the core's call, command = the whole command with the report shown):");
    console.log(`  typical (25, 20): core ${milliseconds(typical.core)}, command ${milliseconds(typical.command)}; ` +
        `native core ${milliseconds(native.typical)}`);
    console.log(`  worst (30.1, 0):  core ${milliseconds(worst.core)}; native core ${milliseconds(native.worst)}; ` +
        `ratio ${(worst.core / native.worst).toFixed(2)}`);

    // Score a file: alternately native and in the page, so that a busy moment falls on both.
    const folder = mkdtempSync(join(tmpdir(), "pelk-web-bench-"));
    try {
        const input = batchInput(folder);
        const context = await browser.newContext();
        await context.addInitScript(() => {
            window.showSaveFilePicker = async (options) => ({
                name: options.suggestedName,
                createWritable: async () => ({ write: async () => {}, close: async () => {}, abort: async () => {} }),
            });
        });
        const batchPage = await context.newPage();
        await batchPage.goto(onePage);
        await batchPage.waitForFunction(() => performance.getEntriesByName("pelk:ready").length > 0);
        await batchPage.click("#openBatch");
        const runs = 5;
        const nativeRuns = [];
        const pageRuns = [];
        for (let i = 0; i < runs; ++i) {
            nativeRuns.push(nativeBatchTime(input));
            pageRuns.push(await pageBatchTime(batchPage, input));
        }
        const rate = (ms) => `${Math.round(BatchRows / (ms / 1000)).toLocaleString("en-US")} rows/s`;
        console.log(`Score a file, ${BatchRows.toLocaleString("en-US")} rows (median of ${runs}; native: the whole process, ` +
            "page: Start to the file saved, its worker's start included):");
        console.log(`  native pelk-batch ${milliseconds(median(nativeRuns))} (${rate(median(nativeRuns))}); ` +
            `chromium ${milliseconds(median(pageRuns))} (${rate(median(pageRuns))}); ` +
            `ratio ${(median(pageRuns) / median(nativeRuns)).toFixed(2)}, goal <= 2`);
        await context.close();
    } finally {
        rmSync(folder, { recursive: true, force: true });
    }
} finally {
    server.close();
    await browser.close();
}
