// SPDX-License-Identifier: MIT
// Lighthouse's audit of the page in Debian's chromium, as a mobile and as a desktop browser,
// offline: the site and the one-file pelk.html, each served on the loopback address
// (Lighthouse audits only pages it loads over http), and nothing else is fetched. The browser
// is started by playwright-core with a debugging port that Lighthouse connects to.
//
//   node web/test/lighthouse.mjs   prints the scores of both pages in both form factors
//                                  (after scripts/build-web.sh)

import { copyFileSync, mkdtempSync, rmSync } from "node:fs";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import lighthouse from "lighthouse";
import desktopConfig from "lighthouse/core/config/desktop-config.js";
import { chromium } from "playwright-core";
import { ChromiumFlags, ChromiumPath } from "./browser.mjs";
import { webBuild } from "./paths.mjs";
import { createSiteServer, listen } from "../tools/serve.mjs";

export const Categories = ["accessibility", "best-practices", "seo"];
export const FormFactors = ["mobile", "desktop"];

function freePort() {
    return new Promise((resolve, reject) => {
        const server = createServer();
        server.once("error", reject);
        server.listen(0, "127.0.0.1", () => {
            const { port } = server.address();
            server.close(() => resolve(port));
        });
    });
}

// A chromium that Lighthouse can drive; close() ends it.
export async function launchForLighthouse() {
    const port = await freePort();
    const browser = await chromium.launch({
        executablePath: ChromiumPath, headless: true,
        // Nothing but the loopback address can be reached: the audit downloads nothing.
        args: [...ChromiumFlags, `--remote-debugging-port=${port}`, "--remote-debugging-address=127.0.0.1",
            "--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1"],
    });
    return { port, close: () => browser.close() };
}

// One Lighthouse run: the score of each category (0 to 100) and the audits that failed.
export async function audit(port, url, formFactor) {
    const result = await lighthouse(url, {
        port, hostname: "127.0.0.1", logLevel: "error", output: "json", onlyCategories: Categories,
    }, formFactor === "desktop" ? desktopConfig : undefined);
    const { categories, audits, runtimeError, runWarnings } = result.lhr;
    if (runtimeError)
        throw new Error(`Lighthouse could not audit ${url}: ${runtimeError.code} ${runtimeError.message}`);
    const scores = Object.fromEntries(Object.values(categories).map((category) => [category.id, Math.round(category.score * 100)]));
    const failed = Object.values(categories).flatMap((category) => category.auditRefs)
        .filter((ref) => ref.weight > 0 && audits[ref.id].score !== null && audits[ref.id].score < 1)
        .map((ref) => `${ref.id}: ${audits[ref.id].title}`);
    return { scores, failed: [...new Set(failed)], warnings: runWarnings, audits };
}

// The two faces of the page, each on a server of its own: the site, and pelk.html alone in
// a temporary folder. Resolves with [{ name, url }] and a function that stops the servers
// and removes the folder.
export async function pages() {
    const single = mkdtempSync(join(tmpdir(), "pelk-lighthouse-"));
    copyFileSync(join(webBuild, "pelk.html"), join(single, "pelk.html"));
    const servers = [createSiteServer(join(webBuild, "site")), createSiteServer(single)];
    const [site, file] = await Promise.all(servers.map((server) => listen(server, 0)));
    return {
        pages: [{ name: "pelk.html", url: `${file}pelk.html` }, { name: "site", url: site }],
        stop: async () => {
            await Promise.all(servers.map((server) => new Promise((resolve) => {
                server.closeAllConnections();
                server.close(resolve);
            })));
            rmSync(single, { recursive: true, force: true });
        },
    };
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
    const browser = await launchForLighthouse();
    const { pages: faces, stop } = await pages();
    try {
        for (const { name, url } of faces) {
            for (const formFactor of FormFactors) {
                const { scores, failed } = await audit(browser.port, url, formFactor);
                console.log(`${name} ${formFactor}: ${Categories.map((id) => `${id} ${scores[id]}`).join(", ")}`);
                for (const line of failed)
                    console.log(`    ${line}`);
            }
        }
    } finally {
        await stop();
        await browser.close();
    }
}
