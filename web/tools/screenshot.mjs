// SPDX-License-Identifier: MIT
// Takes the README's screenshots of the browser page in headless chromium: the worksheet with
// raw score 25, NART error score 20 and a note, the results after Compute, and "Score a file"
// after scoring a small sample (the save dialog answered by a stand-in that keeps nothing).
// Usage: node web/tools/screenshot.mjs [BUILD_WEB [FOLDER]]
//        (defaults: build-web, docs/screenshots; build the page first with scripts/build-web.sh)

import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { pathToFileURL } from "node:url";
import { launchBrowser } from "../test/browser.mjs";
import { repositoryRoot } from "../test/paths.mjs";

const [build = join(repositoryRoot, "build-web"), folder = join(repositoryRoot, "docs", "screenshots")] = process.argv.slice(2);

const browser = await launchBrowser({ viewport: { width: 840, height: 700 }, locale: "en-GB" });
try {
    const page = await browser.context.newPage();
    await page.goto(pathToFileURL(resolve(build, "pelk.html")).href);
    await page.waitForFunction(() => performance.getEntriesByName("pelk:ready").length > 0);
    await page.keyboard.type("25");
    await page.keyboard.press("Tab");
    await page.keyboard.type("20");
    await page.click("#memoComments");
    await page.keyboard.type("Tested in the morning; no concerns about effort.");
    await page.click("#txtInput2");
    await page.mouse.move(0, 0);
    await page.screenshot({ path: join(folder, "web-worksheet.png") });
    await page.click("#cmdCompute");
    await page.mouse.move(0, 0);
    await page.screenshot({ path: join(folder, "web-results.png") });

    const samples = mkdtempSync(join(tmpdir(), "pelk-screenshot-"));
    try {
        const sample = join(samples, "sample.csv");
        writeFileSync(sample, "id,raw,nart,tested\r\nP01,25,20,2024-03-04\r\nP02,12,35,2024-03-05\r\n" +
            "P03,4x,20,2024-03-05\r\nP04,30.1,0,2024-03-06\r\nP05,50,3,2024-03-07\r\n");
        await page.evaluate(() => {
            window.showSaveFilePicker = async (options) => ({
                name: options.suggestedName,
                createWritable: async () => ({ write: async () => {}, close: async () => {}, abort: async () => {} }),
            });
        });
        await page.click("#cmdReturn");
        await page.click("#openBatch");
        await page.setInputFiles("#batchInput", sample);
        await page.click("#batchStart");
        await page.waitForFunction(() => document.getElementById("batchView").dataset.state === "done");
        await page.mouse.move(0, 0);
        await page.screenshot({ path: join(folder, "web-batch.png") });
    } finally {
        rmSync(samples, { recursive: true, force: true });
    }
} finally {
    await browser.close();
}
