// SPDX-License-Identifier: MIT
// Debian's chromium, headless, driven by playwright-core: what the page's tests, the
// benchmark and the screenshot script share. Nothing is downloaded: the browser is the
// system's. Each launch has its own fresh profile folder, removed when the browser closes.

import { chromium } from "playwright-core";

export const ChromiumPath = process.env.PELK_CHROMIUM ?? "/usr/bin/chromium";

export const ChromiumFlags = [
    "--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
    "--disable-background-networking", "--disable-component-update", "--disable-sync",
];

// A browser with one default context; more contexts (another language, offline) come from
// browser.newContext().
export async function launchBrowser(contextOptions = {}) {
    const browser = await chromium.launch({ executablePath: ChromiumPath, headless: true, args: ChromiumFlags });
    const context = await browser.newContext(contextOptions);
    return {
        browser,
        context,
        newContext: (options) => browser.newContext(options),
        close: () => browser.close(),
    };
}
