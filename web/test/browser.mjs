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

// How long a step may wait for the page (a click, an element, a download): generous, so that a
// machine busy with other work is slow but never wrong.
export const DeadlineMs = Number(process.env.PELK_TEST_DEADLINE ?? 120) * 1000;

// A browser with one default context; more contexts (another language, offline) come from
// browser.newContext(). Every context waits up to DeadlineMs.
export async function launchBrowser(contextOptions = {}) {
    const browser = await chromium.launch({ executablePath: ChromiumPath, headless: true, args: ChromiumFlags,
                                            timeout: DeadlineMs });
    const plainNewContext = browser.newContext.bind(browser);
    browser.newContext = async (options) => {
        const context = await plainNewContext(options);
        context.setDefaultTimeout(DeadlineMs);
        return context;
    };
    const context = await browser.newContext(contextOptions);
    return {
        browser,
        context,
        newContext: (options) => browser.newContext(options),
        close: () => browser.close(),
    };
}
