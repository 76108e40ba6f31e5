// SPDX-License-Identifier: MIT
// Takes the README's screenshots of the browser page in headless chromium: the worksheet with
// raw score 25, NART error score 20 and a note, and the results after Compute.
// Usage: node web/tools/screenshot.mjs [BUILD_WEB [FOLDER]]
//        (defaults: build-web, docs/screenshots; build the page first with scripts/build-web.sh)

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
} finally {
    await browser.close();
}
