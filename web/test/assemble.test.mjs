// SPDX-License-Identifier: MIT
// The page is refused where its controls' ids are not the core's control table: the
// assembler run on the page's sources as they are, and on copies with a wrong id planted.
// Needs PELK_WEB_BUILD (the build-web folder).

import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { cpSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, test } from "node:test";
import { repositoryRoot, webBuild } from "./paths.mjs";

const assembler = join(repositoryRoot, "web", "tools", "assemble.mjs");
const pageSources = join(repositoryRoot, "web", "page");
// The site holds the core's pelk-core.js and pelk-core.wasm.
const coreDir = join(webBuild, "site");

let work;

before(() => { work = mkdtempSync(join(tmpdir(), "pelk-web-assemble-")); });

after(() => rmSync(work, { recursive: true, force: true }));

// The page's sources with index.html changed by edit; the assembler's exit status and errors.
function assembleWith(name, edit) {
    const page = join(work, name, "page");
    cpSync(pageSources, page, { recursive: true });
    const html = readFileSync(join(page, "index.html"), "utf8");
    const edited = edit(html);
    assert.notEqual(edited, html, `${name}: the edit changes the page`);
    writeFileSync(join(page, "index.html"), edited);
    const run = spawnSync(process.execPath, [assembler, coreDir, join(work, name, "out"), page], { encoding: "utf8" });
    return { status: run.status, errors: run.stderr };
}

test("the page's ids are the control table's", () => {
    const run = spawnSync(process.execPath, [assembler, coreDir, join(work, "as-is"), pageSources], { encoding: "utf8" });
    assert.equal(run.status, 0, run.stderr);
});

test("a page whose ids differ from the control table is refused", () => {
    const cases = [
        // A field's historical name "tidied": the eighth field's lower-case i.
        { name: "renamed", edit: (html) => html.replace('id="txtinput8"', 'id="txtInput8"'), names: "txtinput8" },
        // A button whose id went missing.
        { name: "missing", edit: (html) => html.replace('<button id="cmdReturn" ', "<button "), names: "cmdReturn" },
        // A control in the other window's section.
        { name: "misplaced", edit: (html) => html.replace('<button id="cmdCompute" type="button"></button>', "")
            .replace("<!-- The results window. -->", '<button id="cmdCompute" type="button"></button>'), names: "cmdCompute" },
        // A control's id given twice.
        { name: "twice", edit: (html) => html.replace('<div id="pan1"', '<div id="pan1"></div><div id="pan1"'), names: "pan1" },
    ];
    for (const c of cases) {
        const { status, errors } = assembleWith(c.name, c.edit);
        assert.equal(status, 1, `${c.name}: ${errors}`);
        assert.match(errors, /the controls' ids are not the core's control table/, c.name);
        assert.match(errors, new RegExp(`\\b${c.names}\\b`), c.name);
    }
});
