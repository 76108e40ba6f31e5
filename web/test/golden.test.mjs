// SPDX-License-Identifier: MIT
// The golden table's inputs through the page's core, under node: the result columns are
// byte for byte those of tests/golden/expected.csv, and the reports that the page's Compute
// road gives, appended by its appending rule, are byte for byte pelk-batch's report.
// Needs PELK_WEB_BUILD (the build-web folder) and PELK_BATCH (a native pelk-batch).

import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, test } from "node:test";
import { batchPath, repositoryRoot, webBuild } from "./paths.mjs";

const goldenFolder = join(repositoryRoot, "tests", "golden");

let core;
let work;

before(async () => {
    const site = join(webBuild, "site");
    const PelkCore = createRequire(import.meta.url)(join(site, "pelk-core.js"));
    // This emscripten's loader would fetch() a file path under node: the bytes go in directly.
    core = await PelkCore({ wasmBinary: readFileSync(join(site, "pelk-core.wasm")) });
    work = mkdtempSync(join(tmpdir(), "pelk-web-golden-"));
});

after(() => rmSync(work, { recursive: true, force: true }));

function goldenRows() {
    const rows = [];
    for (const line of readFileSync(join(goldenFolder, "inputs.csv"), "utf8").split(/\r?\n/)) {
        if (line === "" || line.startsWith("#") || line === "option,raw,nart")
            continue;
        const cells = line.split(",");
        assert.equal(cells.length, 3, line);
        // A cell that CSV would quote needs a quoting rule here; the table has none.
        assert.ok(!cells.some((cell) => /["\r\n]/.test(cell)), line);
        rows.push({ line, option: cells[0], raw: cells[1], nart: cells[2] });
    }
    return rows;
}

// The worksheet as pelk-batch fills it for one row: the two scores, rows 3 to 8 hidden and
// empty, no notes, the point as separator.
function entryFor(row) {
    const nartOption = row.option === "nart";
    return {
        fieldTexts: [row.raw, nartOption ? row.nart : "", "", "", "", "", "", ""],
        fieldVisible: [true, nartOption, false, false, false, false, false, false],
        nartOption,
        notesLines: [],
        decimalSeparator: ".",
    };
}

test("result columns are the golden table's, byte for byte", () => {
    const expected = readFileSync(join(goldenFolder, "expected.csv"), "latin1").split("\r\n");
    assert.equal(expected.pop(), "");
    const header = expected.shift();
    const rows = goldenRows();
    assert.equal(rows.length, expected.length);
    assert.match(header, /^option,raw,nart,/);
    rows.forEach((row, index) => {
        const columns = core.resultColumns(row.raw, row.nart, row.option === "nart");
        assert.equal(`${row.line},${columns}`, expected[index]);
    });
});

// pelk-batch's report for rows of one option (input errors make it exit with 1).
function batchReport(rows, option) {
    const input = join(work, `${option}.csv`);
    const output = join(work, `${option}.txt`);
    writeFileSync(input, ["option,raw,nart", ...rows.map((row) => row.line)].join("\n") + "\n");
    const args = ["--format", "report", ...(option === "plain" ? ["--no-nart"] : []), "-o", output, input];
    try {
        execFileSync(batchPath, args, { stdio: ["ignore", "ignore", "ignore"], env: { ...process.env, LC_ALL: "C.UTF-8" } });
    } catch (error) {
        assert.equal(error.status, 1, `${batchPath} ${args.join(" ")}`);
    }
    return readFileSync(output);
}

// The Compute command's steps as the page plays them: refused where no report is shown.
function computed(entry) {
    const shown = core.computeSteps(entry).find((step) => step.what === "showReport");
    return shown ? { refused: false, reportLines: shown.reportLines } : { refused: true };
}

test("reports on the page's road are pelk-batch's reports, byte for byte", () => {
    assert.ok(batchPath, "PELK_BATCH names a native pelk-batch");
    const separator = Buffer.from(`${"-".repeat(103)}\r\n`, "latin1");
    for (const option of ["nart", "plain"]) {
        const rows = goldenRows().filter((row) => row.option === option);
        // Each row's report alone against its piece of pelk-batch's results text.
        const batch = batchReport(rows, option);
        const pieces = [];
        for (let start = 0; start < batch.length;) {
            const end = batch.indexOf(separator, start);
            pieces.push(batch.subarray(start, end < 0 ? batch.length : end));
            start = end < 0 ? batch.length : end + separator.length;
        }
        let piece = 0;
        for (const row of rows) {
            const outcome = computed(entryFor(row));
            // The page refuses exactly the rows the golden table gives a message.
            const refusedInTable = core.resultColumns(row.raw, row.nart, option === "nart").startsWith(",,,,,,,");
            assert.equal(outcome.refused, refusedInTable, row.line);
            if (outcome.refused)
                continue;
            const report = Buffer.from(core.windows1252Bytes(core.appendedText("", outcome.reportLines)));
            assert.ok(report.equals(pieces[piece]), `${option}: the report of ${row.line}`);
            piece += 1;
        }
        assert.equal(piece, pieces.length);

        // The first reports appended one after the other, as the results window does.
        const first = rows.slice(0, 60);
        let resultsText = "";
        for (const row of first) {
            const outcome = computed(entryFor(row));
            if (!outcome.refused)
                resultsText += core.appendedText(resultsText, outcome.reportLines);
        }
        assert.ok(Buffer.from(core.windows1252Bytes(resultsText)).equals(batchReport(first, option)),
            `${option}: the results text of the first rows`);
    }
});
