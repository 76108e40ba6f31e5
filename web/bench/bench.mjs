// SPDX-License-Identifier: MIT
// The browser page's figures (a benchmark, not a test): the weight of pelk.html and of site/
// (raw and gzip), the time from navigation to a ready worksheet, one typical Compute and the
// worst case (raw 30.1, NART 0) in headless chromium, against the native core in the same run.
// Usage: node web/bench/bench.mjs BUILD_WEB NATIVE_ARITHMETIC_BENCHMARK   (web/bench/run.sh)

import { execFileSync } from "node:child_process";
import { mkdtempSync, readdirSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { pathToFileURL } from "node:url";
import { gzipSync } from "node:zlib";
import { launchBrowser } from "../test/browser.mjs";
import { createSiteServer, listen } from "../tools/serve.mjs";

const [build, nativeBenchmark] = process.argv.slice(2);
if (!build || !nativeBenchmark) {
    console.error("usage: node bench.mjs BUILD_WEB NATIVE_ARITHMETIC_BENCHMARK");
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
} finally {
    server.close();
    await browser.close();
}
