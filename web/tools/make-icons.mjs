// SPDX-License-Identifier: MIT
// Draws the program's icon (data/org.pelkcalculator.Pelk.svg) as the PNG icons of the web app
// manifest, web/page/icon-192.png and icon-512.png, in headless chromium. Run by hand when the
// icon changes: node web/tools/make-icons.mjs
// The committed files were then reduced to a palette, which keeps the site light:
//   pngquant --force --quality=80-100 --speed 1 --ext .png web/page/icon-*.png
//   optipng -o7 web/page/icon-*.png

import { readFileSync, writeFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { launchBrowser } from "../test/browser.mjs";

const here = dirname(fileURLToPath(import.meta.url));
const svg = readFileSync(join(here, "..", "..", "data", "org.pelkcalculator.Pelk.svg"));

const browser = await launchBrowser();
try {
    for (const size of [192, 512]) {
        const page = await browser.context.newPage();
        await page.setViewportSize({ width: size, height: size });
        await page.setContent(`<html><body style="margin:0"><img style="display:block;width:${size}px;height:${size}px" ` +
            `src="data:image/svg+xml;base64,${svg.toString("base64")}"></body></html>`);
        await page.locator("img").evaluate((image) => image.decode());
        writeFileSync(join(here, "..", "page", `icon-${size}.png`), await page.screenshot({ omitBackground: true }));
        await page.close();
    }
} finally {
    await browser.close();
}
