// SPDX-License-Identifier: MIT
// Lighthouse's audit of the site and of pelk.html, as a phone and as a desktop browser sees
// them: accessibility and best practices without a fault, and a description for search
// engines. Needs PELK_WEB_BUILD (the build-web folder).

import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { FormFactors, audit, launchForLighthouse, pages } from "./lighthouse.mjs";

let browser;
let faces;
before(async () => {
    browser = await launchForLighthouse();
    faces = await pages();
});
after(async () => {
    await faces?.stop();
    await browser?.close();
});

test("Lighthouse: accessibility 100 and best practices 100 on a phone and a desktop, for the site and pelk.html", async () => {
    for (const { name, url } of faces.pages) {
        for (const formFactor of FormFactors) {
            const { scores, failed, audits } = await audit(browser.port, url, formFactor);
            const what = `${name} (${formFactor}): ${failed.join("; ")}`;
            assert.equal(scores.accessibility, 100, what);
            assert.equal(scores["best-practices"], 100, what);
            assert.equal(audits["meta-description"].score, 1, what);
        }
    }
});
