// SPDX-License-Identifier: MIT
// The page in Debian's chromium, as a person uses it: the desktop's own tests pin its rules;
// these pin that the page uses them, shows them and keeps the desktop's bytes.
// Needs PELK_WEB_BUILD (the build-web folder) and PELK_BATCH (a native pelk-batch).

import assert from "node:assert/strict";
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { pathToFileURL } from "node:url";
import { after, before, test } from "node:test";
import { chromium } from "playwright-core";
import { ChromiumFlags, ChromiumPath, launchBrowser } from "./browser.mjs";
import { repositoryRoot, webBuild } from "./paths.mjs";
import {
    batchReport, enterScores, expectAccessible, expectBox, focused, isShown, newSession, openBox, record, saveOutput,
    sessionIn, stored, typeInto, valueOf, waitReady, withHostedSite,
} from "./session.mjs";
import { createSiteServer, listen } from "../tools/serve.mjs";

const onePage = pathToFileURL(join(webBuild, "pelk.html")).href;
const title = "PELK.EXE: Scaled scores, confidence limits, and premorbid vs obtained scores on the PELK";
const numericOnly = "INPUT ERROR\n\nEnter numeric data only.";
const tooLong = "Maximum length of input is 6 characters.";
const crlf = (text) => Buffer.from(text.replace(/\n/g, "\r\n"), "latin1");

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

async function session(options = {}) {
    return newSession(browser.browser, { url: onePage, ...options });
}

test("the worked examples, typed as a person types them, give pelk-batch's report and the desktop's stored bytes", async () => {
    const cases = [
        { nart: true, rows: [["25", "20"], ["12", "35"], ["30.1", "0"]] },
        // Without the NART option the NART field's text is kept, and stored, but not read.
        { nart: false, nartText: "7x", rows: [["50"], ["025"]] },
    ];
    for (const { nart, nartText, rows } of cases) {
        const s = await session();
        const { page } = s;
        if (!nart) {
            await page.evaluate((text) => { document.getElementById("txtInput2").value = text; }, nartText);
            await page.click("#RadioButton1");
        }
        for (const [index, [raw, nartScore]] of rows.entries()) {
            await typeInto(page, "txtInput1", raw);
            if (nart)
                await typeInto(page, "txtInput2", nartScore);
            await page.click("#cmdCompute");
            if (raw === "30.1") {
                // The box comes before the results window.
                assert.ok(await isShown(page, "frmTemplate"));
                assert.ok(!await isShown(page, "frmTemplateResults"));
                await expectBox(page, { text: "Too many steps" });
            }
            assert.ok(await isShown(page, "frmTemplateResults"));
            assert.ok(!await isShown(page, "frmTemplate"));
            assert.equal(await page.title(), `Results viewer: ${title}`);
            assert.equal(await stored(page), `${raw} ${nart ? nartScore : nartText}${" ".repeat(7)}`);
            if (index < rows.length - 1)
                await page.click("#cmdReturn");
        }
        const expected = batchReport(rows.map(([raw, nartScore]) => [raw, nartScore ?? ""]), { nart });
        assert.ok((await saveOutput(page)).equals(expected), `the saved file is pelk-batch's report (${nart ? "NART" : "plain"})`);
        await s.close();
    }
});

test("Compute captions the results window: its visible heading and the section's accessible name", async () => {
    const s = await session();
    const { page } = s;
    const caption = `Results viewer: ${title}`;
    await enterScores(page, "25", "20");
    await page.click("#cmdCompute");
    assert.ok(await isShown(page, "frmTemplateResults"));
    assert.equal(await page.locator("#frmTemplateResultsCaption").textContent(), caption);
    // The name the browser gives the section (from its aria-labelledby), as a screen reader hears it.
    const named = page.getByRole("region", { name: caption, exact: true });
    assert.equal(await named.count(), 1, "one region named by the caption");
    assert.equal(await named.getAttribute("id"), "frmTemplateResults");
    await s.close();
});

test("a German browser writes its reports and messages with the decimal comma, as the desktop under de_DE", async () => {
    const s = await session({ context: { locale: "de-DE" } });
    const { page } = s;
    await enterScores(page, "55", "20");
    await page.click("#cmdCompute");
    await expectBox(page, { text: "INPUT ERROR\n(  Raw score on the PELK:  55,000  )\nRaw PELK scores cannot be negative and cannot exceed 50 " });
    await typeInto(page, "txtInput1", "25");
    await page.click("#cmdCompute");
    const saved = await saveOutput(page);
    assert.ok(saved.equals(batchReport([["25", "20"]], { locale: "de_DE.UTF-8" })));
    assert.ok(saved.includes(crlf(" NART estimated premorbid raw score on PELK = 23,7\n")));
    await s.close();
});

test("the Compute command's boxes: the core's text, the field refused takes the focus, nothing is stored", async () => {
    const empty = (caption) => `INPUT ERROR\n\n(  ${caption}:  )\n\nData has not been entered in this field.`;
    const cases = [
        { raw: "", nart: "20", text: empty("Raw score on the PELK"), field: "txtInput1" },
        { raw: "50.5", nart: "20", text: "INPUT ERROR\n(  Raw score on the PELK:  50.500  )\nRaw PELK scores cannot be negative and cannot exceed 50 ", field: "txtInput1" },
        { raw: "1.2.3", nart: "20", text: "INPUT ERROR\n(  Raw score on the PELK:  1.2.3  )\n\nEnter numeric data only.", field: "txtInput1" },
        // Both refused: only the raw score's message.
        { raw: "-1", nart: "--3", text: "INPUT ERROR\n(  Raw score on the PELK:  -1.000  )\nRaw PELK scores cannot be negative and cannot exceed 50 ", field: "txtInput1" },
        { raw: "25", nart: "", text: empty("NART error score"), field: "txtInput2" },
        { raw: "25", nart: "--3", text: "INPUT ERROR\n(  NART error score:  --3  )\n\nEnter numeric data only.", field: "txtInput2" },
        { raw: "0", nart: "50.001", text: "INPUT ERROR\n(  NART error score:  50.001  )\nNART error scores cannot be negative and cannot exceed 50 ", field: "txtInput2" },
    ];
    const s = await session();
    const { page } = s;
    await page.evaluate(() => localStorage.setItem("quorvale.txt", "before"));
    for (const [index, { raw, nart, text, field }] of cases.entries()) {
        await enterScores(page, raw, nart);
        await page.click("#cmdCompute");
        if (index === 0)
            await expectAccessible(page, "a warning box");
        await expectBox(page, { text });
        assert.equal(await focused(page), field, text);
        assert.ok(await isShown(page, "frmTemplate"));
        assert.equal(await page.title(), title);
        assert.equal(await stored(page), "before");
    }
    // The Compute command's warnings come without the beep of the keystroke filter.
    assert.equal((await record(page)).beeps, 0);
    await s.close();
});

test("a storage or file that cannot be written: the error box, and nothing presented as done", async () => {
    const s = await session();
    const { page } = s;
    await enterScores(page, "25", "20");
    await page.evaluate(() => {
        window.realSetItem = Storage.prototype.setItem;
        Storage.prototype.setItem = () => { throw new DOMException("The quota has been exceeded.", "QuotaExceededError"); };
    });
    await page.click("#cmdCompute");
    await expectBox(page, { title: "Error", text: "Cannot write the file quorvale.txt: The quota has been exceeded." });
    assert.ok(await isShown(page, "frmTemplate"));
    assert.equal(await valueOf(page, "memoResults"), "");
    await page.evaluate(() => { Storage.prototype.setItem = window.realSetItem; });
    await page.click("#cmdCompute");
    const before = await valueOf(page, "memoResults");
    await page.evaluate(() => { window.pelkTest.failWrite = true; });
    await page.click("#cmdSaveOutput");
    await page.waitForFunction(() => document.getElementById("messageBox").open);
    await expectBox(page, { title: "Error", text: "Cannot write the file results.txt: The disk is full." });
    assert.equal(await valueOf(page, "memoResults"), before);
    assert.deepEqual((await record(page)).saved, []);
    await s.close();
});

test("the keystroke filter: typed characters judged as they are typed, control keys refused, pasting passes", async () => {
    // Each step: text to type, a key to press, or a box expected (closed with Enter).
    const cases = [
        { steps: [["type", "12"], ["type", "a"], ["box", numericOnly]], value: "12", caret: 2 },
        { steps: [["type", "1"], ["type", " "], ["box", numericOnly], ["type", "2"]], value: "12", caret: 2 },
        { steps: [["type", "3"], ["type", ","], ["box", numericOnly], ["type", "+"], ["box", numericOnly]], value: "3", caret: 1 },
        { steps: [["type", "5"], ["type", "é"], ["box", numericOnly]], value: "5", caret: 1 },
        { steps: [["type", "--5..5"]], value: "--5..5", caret: 6 },
        { steps: [["type", "17"], ["press", "Control+v"], ["box", numericOnly], ["press", "Control+a"], ["box", numericOnly],
            ["press", "Control+c"], ["box", numericOnly], ["press", "Control+x"], ["box", numericOnly]], value: "17", caret: 2 },
        { steps: [["type", "4"], ["press", "Escape"], ["box", numericOnly]], value: "4", caret: 1 },
        // Backspace, Enter, Delete and the arrows work as usual; Enter does not compute.
        { steps: [["type", "1234"], ["press", "Backspace"], ["press", "Home"], ["press", "Delete"], ["press", "End"],
            ["press", "ArrowLeft"], ["press", "Enter"]], value: "23", caret: 1 },
    ];
    const s = await session();
    const { page } = s;
    for (const { steps, value, caret } of cases) {
        await page.click("#btnclearData");
        const beepsBefore = (await record(page)).beeps;
        let boxes = 0;
        for (const [index, [kind, what]] of steps.entries()) {
            if (kind === "type")
                await page.keyboard.type(what);
            else if (kind === "press")
                await page.keyboard.press(what);
            else {
                boxes += 1;
                await expectBox(page, { text: what, when: `after ${JSON.stringify(steps.slice(0, index))}` });
            }
        }
        const name = JSON.stringify(steps);
        assert.equal(await openBox(page), null, name);
        assert.equal(await valueOf(page, "txtInput1"), value, name);
        assert.equal(await focused(page), "txtInput1", name);
        assert.deepEqual(await page.$eval("#txtInput1", (field) => [field.selectionStart, field.selectionEnd]), [caret, caret], name);
        assert.equal((await record(page)).beeps - beepsBefore, boxes, name);
        assert.ok(await isShown(page, "frmTemplate"), name);
    }
    // Pasted or dropped text is no typing: it passes; typing does not.
    const prevented = await page.evaluate(() => ["insertFromPaste", "insertFromDrop", "insertText"].map((inputType) => {
        const event = new InputEvent("beforeinput", { inputType, data: inputType === "insertText" ? "x" : null, cancelable: true, bubbles: true });
        document.getElementById("txtInput2").dispatchEvent(event);
        return event.defaultPrevented;
    }));
    assert.deepEqual(prevented, [false, false, true]);
    await expectBox(page, { text: numericOnly });
    await s.close();
});

test("the length rule: the box at the key release, six characters kept and selected, keys meanwhile go to the box", async () => {
    const s = await session();
    const { page } = s;
    const selection = () => page.$eval("#txtInput1", (field) => [field.value, field.selectionStart, field.selectionEnd]);
    const cases = [
        {
            name: "six characters draw no box",
            act: async () => { await page.keyboard.type("123456"); },
            during: null, after: ["123456", 6, 6],
        },
        {
            name: "a seventh character",
            act: async () => { await page.keyboard.type("1234567"); },
            during: "1234567", after: ["123456", 0, 6],
        },
        {
            name: "fast typing: the seventh key is released after the eighth is pressed",
            act: async () => {
                await page.keyboard.type("12345");
                await page.keyboard.down("6");
                await page.keyboard.down("7");
                await page.keyboard.down("8");
                await page.keyboard.up("6");
                assert.equal(await valueOf(page, "txtInput1"), "12345678");
                await page.keyboard.up("7");
                await page.keyboard.up("8");
                await page.keyboard.type("9");  // goes to the box
            },
            during: "12345678", after: ["123456", 0, 6],
        },
        {
            name: "a held key repeats: one box at its release",
            act: async () => {
                for (let i = 0; i < 8; ++i)
                    await page.keyboard.down("5");
                await page.keyboard.up("5");
            },
            during: "55555555", after: ["555555", 0, 6],
        },
        {
            name: "a pasted text is cut at the next key release",
            act: async () => {
                await page.evaluate(() => { document.getElementById("txtInput1").value = "12345678"; });
                assert.equal(await openBox(page), null);
                await page.keyboard.press("ArrowRight");
            },
            during: "12345678", after: ["123456", 0, 6],
        },
    ];
    for (const { name, act, during, after: expected } of cases) {
        await page.click("#btnclearData");
        const beepsBefore = (await record(page)).beeps;
        await act();
        if (during !== null) {
            // The field still shows the long text while the box is open.
            assert.equal(await valueOf(page, "txtInput1"), during, name);
            if (name === "a seventh character")
                await expectAccessible(page, "the length box");
            await expectBox(page, { text: tooLong });
        }
        assert.equal(await openBox(page), null, name);
        assert.deepEqual(await selection(), expected, name);
        assert.equal(await focused(page), "txtInput1", name);
        assert.equal((await record(page)).beeps - beepsBefore, during === null ? 0 : 1, name);
    }
    // The selected six characters are replaced by the next one typed.
    await page.keyboard.type("9");
    assert.equal(await valueOf(page, "txtInput1"), "9");
    await s.close();
});

test("the options, Clear Data and Return to Worksheet put the focus where the desktop puts it", async () => {
    const s = await session();
    const { page } = s;
    assert.equal(await focused(page), "txtInput1");
    await expectAccessible(page, "the worksheet");
    await page.keyboard.type("25");
    await page.keyboard.press("Tab");
    await page.keyboard.type("20");
    // Option 1 by the keyboard: Tab reaches the checked option, an arrow checks the other.
    await page.keyboard.press("Tab");
    assert.equal(await focused(page), "RadioButton2");
    await page.keyboard.press("ArrowUp");
    assert.ok(await page.isChecked("#RadioButton1"));
    assert.equal(await focused(page), "txtInput1");
    assert.ok(!await isShown(page, "txtInput2") && !await isShown(page, "Label2"));
    await page.click("#RadioButton2");
    assert.equal(await focused(page), "txtInput1");
    assert.equal(await valueOf(page, "txtInput2"), "20");
    await page.click("#RadioButton1");

    // Return: the focus where it was when the worksheet was hidden (the Compute button).
    await page.click("#cmdCompute");
    assert.equal(await focused(page), "cmdReturn");
    await page.click("#memoResults");
    await page.click("#cmdReturn");
    assert.equal(await page.title(), title);
    assert.equal(await focused(page), "cmdCompute");
    // The results window, shown again, has the focus it had.
    await page.click("#cmdCompute");
    assert.equal(await focused(page), "cmdReturn");
    await page.click("#cmdReturn");

    // Clear Data with option 1: the hidden NART field emptied too, the row stays hidden.
    await page.fill("#memoComments", "a note");
    assert.ok(await stored(page));
    await page.click("#btnclearData");
    assert.equal(await focused(page), "txtInput1");
    for (const id of ["txtInput1", "txtInput2", "memoComments"])
        assert.equal(await valueOf(page, id), "", id);
    assert.equal(await stored(page), null);
    assert.ok(await page.isChecked("#RadioButton1"));
    assert.ok(!await isShown(page, "txtInput2"));
    assert.match(await valueOf(page, "memoResults"), /Scaled score on PELK/);
    // Clear Data with no stored data shows nothing.
    await page.click("#btnclearData");
    assert.equal(await openBox(page), null);
    await s.close();
});

test("the notes: the report takes the lines as the memo displays them; the memo grows and shrinks", async () => {
    const s = await session();
    const { page } = s;
    const height = () => page.$eval("#memoComments", (memo) => memo.getBoundingClientRect().height);
    const note = "The client was tired and asked for two breaks during the session, " +
        "so the scores may underestimate performance on a better day; retest advised.";
    await enterScores(page, "25", "20");
    await page.click("#memoComments");
    assert.equal(await height(), 25);
    await page.keyboard.type(note);
    assert.equal(await height(), 70);
    const displayed = await page.$eval("#memoComments", (memo) => {
        const style = getComputedStyle(memo);
        const was = memo.style.height;
        memo.style.height = "1px";
        const lines = Math.round((memo.scrollHeight - parseFloat(style.paddingTop) - parseFloat(style.paddingBottom)) / parseFloat(style.lineHeight));
        memo.style.height = was;
        return lines;
    });
    assert.ok(displayed >= 2);
    await page.keyboard.press("Tab");
    assert.equal(await height(), 25);
    await page.click("#memoComments");
    assert.equal(await height(), 70);
    await page.click("#cmdCompute");
    const report = (await valueOf(page, "memoResults")).split("\n");
    const first = report.findIndex((line) => line.startsWith(" User's Notes: "));
    const pieces = [report[first].slice(" User's Notes: ".length)];
    for (let i = first + 1; report[i] !== " "; ++i) {
        assert.ok(report[i].startsWith(" ".repeat(15)));
        pieces.push(report[i].slice(15));
    }
    assert.equal(pieces.length, displayed, "one report line for each displayed line");
    assert.equal(pieces.join(""), note);
    assert.ok(pieces.slice(0, -1).every((piece) => piece.endsWith(" ")), "lines break after a blank");

    // Enter grows the memo at once; an empty first line leaves the caption's blank.
    await page.click("#cmdReturn");
    await page.click("#btnclearData");
    await enterScores(page, "25", "20");
    await page.click("#memoComments");
    await page.keyboard.press("Enter");
    assert.equal(await height(), 70);
    await page.keyboard.type("second line");
    await page.click("#cmdCompute");
    assert.match(await valueOf(page, "memoResults"), /\n User's Notes: \n {15}second line\n \n INPUTS:\n/);
    // At most 250 characters.
    await page.click("#cmdReturn");
    await page.click("#btnclearData");
    await page.click("#memoComments");
    await page.keyboard.type("x".repeat(260));
    assert.equal((await valueOf(page, "memoComments")).length, 250);
    await s.close();
});

test("the results text: appended by the core's rule, editable, cleared, saved and printed as the desktop does", async () => {
    const s = await session();
    const { page } = s;
    await enterScores(page, "25", "20");
    await page.click("#cmdCompute");
    await expectAccessible(page, "the results window");
    const first = batchReport([["25", "20"]]);
    assert.ok((await saveOutput(page)).equals(first));

    // Typed text counts as content. Text left without a line end gets one before the separator
    // line, which then has none of its own: the report's first, empty line ends it.
    await page.click("#memoResults");
    await page.keyboard.press("Control+End");
    await page.keyboard.type("typed é ✓");
    await page.click("#cmdReturn");
    await page.click("#cmdCompute");
    const second = await saveOutput(page);
    assert.ok(second.equals(Buffer.concat([first, Buffer.from(`typed \xe9 ?\r\n${"-".repeat(103)}`, "latin1"), first])));

    // Print Selection: no selection gives the box; a selection prints exactly itself.
    await page.click("#memoResults");
    await page.$eval("#memoResults", (memo) => memo.setSelectionRange(3, 3));
    await page.evaluate(() => { window.pelkTest.holdPrint = true; });
    await page.click("#File1");
    await expectAccessible(page, "the open menu");
    await page.click("#mnuPrintSelection");
    await expectBox(page, { text: "You have not selected any text." });
    assert.equal(await focused(page), "memoResults");
    await page.$eval("#memoResults", (memo) => memo.setSelectionRange(1, 30));
    await page.click("#File1");
    await page.click("#mnuPrintSelection");
    const text = await valueOf(page, "memoResults");
    assert.deepEqual((await record(page)).prints.at(-1), { text: `${text.slice(1, 30)}\n`, reportOnly: true });
    await page.evaluate(() => window.dispatchEvent(new Event("afterprint")));

    // Print All: the whole text, as the code page gives it, and one line end.
    await page.click("#File1");
    await page.click("#mnuPrint");
    assert.deepEqual((await record(page)).prints.at(-1), { text: `${text.replace("✓", "?")}\n`, reportOnly: true });
    // On paper the report stands alone, in Courier New 8 pt.
    await page.emulateMedia({ media: "print" });
    assert.deepEqual(await page.evaluate(() => {
        const style = getComputedStyle(document.getElementById("printText"));
        return [style.display, style.fontSize, style.fontFamily.split(",")[0], getComputedStyle(document.getElementById("app")).display];
    }), ["block", "10.6667px", '"Courier New"', "none"]);
    await page.evaluate(() => window.dispatchEvent(new Event("afterprint")));
    assert.equal(await page.$eval("#printText", (pre) => getComputedStyle(pre).display), "none");
    await page.emulateMedia({ media: "screen" });

    // Clear Results: the next report has no separator line; an empty text saves 0 bytes.
    await page.click("#cmdClearResults");
    assert.equal(await valueOf(page, "memoResults"), "");
    assert.equal((await saveOutput(page)).length, 0);
    await page.click("#File1");
    await page.click("#mnuPrint");
    assert.equal((await record(page)).prints.at(-1).text, "\n");
    await page.click("#cmdReturn");
    await page.click("#cmdCompute");
    assert.ok((await saveOutput(page)).equals(first));
    await s.close();
});

test("the results box keeps a typed no-break space and a pasted tab in what it saves and prints", async () => {
    const s = await session();
    const { page } = s;
    await enterScores(page, "25", "20");
    await page.click("#cmdCompute");
    await page.focus("#memoResults");
    await page.keyboard.press("Control+End");
    // A no-break space (AltGr+Space on many keyboards) and a paragraph separator (from an input
    // method or a paste), which the box shows as a blank on the line: the code page has no
    // such character, so it is written as the program writes every other, "?". Shift+Enter
    // and Enter end lines; a tab comes by pasting, as the Tab key moves the focus on.
    await page.keyboard.type("x\u00a0y");
    await page.keyboard.insertText("\u2029p");
    await page.keyboard.press("Shift+Enter");
    await page.keyboard.insertText("a\tb");
    await page.keyboard.press("Enter");
    await page.keyboard.type("z");
    const typed = Buffer.from([0x78, 0xa0, 0x79, 0x3f, 0x70, 0x0d, 0x0a, 0x61, 0x09, 0x62, 0x0d, 0x0a, 0x7a]);
    const saved = await saveOutput(page);
    assert.ok(saved.equals(Buffer.concat([batchReport([["25", "20"]]), typed])), saved.subarray(-typed.length).toString("hex"));

    // Printed as saved: the same characters, with the box's line ends.
    const printedAs = (bytes) => `${bytes.toString("latin1").replace(/\r\n/g, "\n")}\n`;
    await page.click("#File1");
    await page.click("#mnuPrint");
    assert.equal((await record(page)).prints.at(-1).text, printedAs(saved));
    await page.$eval("#memoResults", (memo) => memo.setSelectionRange(memo.value.indexOf("x\u00a0y"), memo.value.length));
    await page.click("#File1");
    await page.click("#mnuPrintSelection");
    assert.equal((await record(page)).prints.at(-1).text, printedAs(typed));
    await s.close();
});

test("Save Output: the picker proposes results.txt, then the name chosen last; a cancel changes nothing; else a download", async () => {
    const s = await session();
    const { page } = s;
    await enterScores(page, "12", "35");
    await page.click("#cmdCompute");
    const expected = batchReport([["12", "35"]]);
    await page.evaluate(() => window.pelkTest.pickerAnswers.push("case 7"));
    assert.ok((await saveOutput(page)).equals(expected));
    await page.evaluate(() => window.pelkTest.pickerAnswers.push(null));
    await page.click("#cmdSaveOutput");
    assert.ok((await saveOutput(page)).equals(expected));
    const { pickerNames, saved } = await record(page);
    assert.deepEqual(pickerNames, ["results.txt", "case 7", "case 7"]);
    assert.deepEqual(saved.map((file) => file.name), ["case 7", "case 7"]);
    await s.close();

    // A browser without the picker downloads the file.
    const d = await session({ picker: false });
    await enterScores(d.page, "12", "35");
    await d.page.click("#cmdCompute");
    const [download] = await Promise.all([d.page.waitForEvent("download"), d.page.click("#cmdSaveOutput")]);
    assert.equal(download.suggestedFilename(), "results.txt");
    const chunks = [];
    for await (const chunk of await download.createReadStream())
        chunks.push(chunk);
    assert.ok(Buffer.concat(chunks).equals(expected));
    await d.close();
});

test("Exit: No changes nothing, Esc means No; Yes ends the session and clears the page", async () => {
    const s = await session();
    const { page } = s;
    const question = { text: "Exit from program?", title: "Confirm", buttons: ["Yes", "No"] };
    await enterScores(page, "25", "20");
    await page.fill("#memoComments", "note");
    await page.click("#ExitBtn");
    await expectAccessible(page, "the Exit question");
    await expectBox(page, { ...question, key: "Escape" });
    assert.equal(await focused(page), "ExitBtn");
    await page.click("#ExitBtn");
    await expectBox(page, question);  // Enter: No is the default
    assert.deepEqual([await valueOf(page, "txtInput1"), await valueOf(page, "memoComments")], ["25", "note"]);
    assert.ok(await isShown(page, "frmTemplate"));

    await page.click("#cmdCompute");
    await page.click("#cmdExit");
    await page.click("#boxYes");
    assert.ok(await isShown(page, "ended"));
    assert.ok(!await isShown(page, "frmTemplate") && !await isShown(page, "frmTemplateResults"));
    await expectAccessible(page, "the ended page");
    assert.equal((await record(page)).closes, 1);
    assert.equal(await focused(page), "startAgain");
    for (const id of ["txtInput1", "txtInput2", "memoComments", "memoResults"])
        assert.equal(await valueOf(page, id), "", id);
    // Nothing is saved on exit, and nothing is removed either.
    assert.equal(await stored(page), `25 20${" ".repeat(7)}`);

    await page.keyboard.press("Enter");
    assert.ok(await isShown(page, "frmTemplate"));
    assert.equal(await focused(page), "txtInput1");
    assert.equal(await page.title(), title);
    await page.keyboard.type("25");
    await page.keyboard.press("Tab");
    await page.keyboard.type("20");
    await page.click("#cmdCompute");
    assert.ok((await saveOutput(page)).equals(batchReport([["25", "20"]])));
    await s.close();
});

test("every function is reachable with the keyboard alone", async () => {
    const s = await session();
    const { page } = s;
    const tabOrder = async (count) => {
        const order = [await focused(page)];
        for (let i = 1; i < count; ++i) {
            await page.keyboard.press("Tab");
            order.push(await focused(page));
        }
        return order;
    };
    assert.deepEqual(await tabOrder(7), ["txtInput1", "txtInput2", "RadioButton2", "memoComments", "cmdCompute", "btnclearData", "ExitBtn"]);
    const back = async (count) => {
        for (let i = 0; i < count; ++i)
            await page.keyboard.press("Shift+Tab");
    };
    await back(4);
    await page.keyboard.press("ArrowUp");  // option 1, then the focus in the raw score
    assert.deepEqual(await tabOrder(6), ["txtInput1", "RadioButton1", "memoComments", "cmdCompute", "btnclearData", "ExitBtn"]);
    await back(4);
    await page.keyboard.press("ArrowDown");  // option 2 again
    assert.equal(await focused(page), "txtInput1");
    await page.keyboard.type("25");
    await page.keyboard.press("Tab");
    await page.keyboard.type("20");
    for (let i = 0; i < 3; ++i)
        await page.keyboard.press("Tab");
    assert.equal(await focused(page), "cmdCompute");
    await page.keyboard.press("Enter");
    assert.equal(await focused(page), "cmdReturn");

    // The results window: the menu, the text and the four buttons.
    await back(4);
    assert.equal(await focused(page), "File1");
    assert.deepEqual(await tabOrder(6), ["File1", "memoResults", "cmdSaveOutput", "cmdClearResults", "cmdReturn", "cmdExit"]);
    await back(5);
    await page.keyboard.press("Enter");
    assert.equal(await focused(page), "mnuPrint");
    await page.keyboard.press("Enter");
    assert.equal((await record(page)).prints.length, 1);
    assert.equal(await focused(page), "File1");
    await page.keyboard.press("ArrowDown");
    await page.keyboard.press("ArrowDown");
    assert.equal(await focused(page), "mnuPrintSelection");
    await page.keyboard.press("Enter");
    await expectBox(page, { text: "You have not selected any text." });
    await page.keyboard.press("Space");
    await page.keyboard.press("Escape");
    assert.equal(await focused(page), "File1");
    assert.ok(await page.$eval("#printerMenu", (menu) => menu.hidden));
    await page.keyboard.press("Tab");
    await page.keyboard.press("Tab");
    assert.equal(await focused(page), "cmdSaveOutput");
    await page.keyboard.press("Enter");
    await page.waitForFunction(() => window.pelkTest.saved.length === 1);
    await page.keyboard.press("Tab");
    await page.keyboard.press("Tab");
    await page.keyboard.press("Enter");  // Return to Worksheet
    assert.equal(await focused(page), "cmdCompute");
    for (let i = 0; i < 2; ++i)
        await page.keyboard.press("Tab");
    assert.equal(await focused(page), "ExitBtn");
    await page.keyboard.press("Enter");
    await back(1);  // from No to Yes
    await page.keyboard.press("Enter");
    assert.ok(await isShown(page, "ended"));
    await s.close();
});

test("a narrow screen: the page flows to its width, without scrolling sideways", async () => {
    const s = await session({ context: { viewport: { width: 360, height: 640 } } });
    const { page } = s;
    const sideways = () => page.evaluate(() => document.documentElement.scrollWidth - document.documentElement.clientWidth);
    assert.equal(await sideways(), 0);
    assert.equal(await page.getAttribute("#txtInput1", "inputmode"), "decimal");
    await enterScores(page, "25", "20");
    await page.click("#cmdCompute");
    assert.equal(await sideways(), 0);
    assert.ok((await saveOutput(page)).equals(batchReport([["25", "20"]])));
    await s.close();
});

test("pelk.html opened from disk makes no request beyond file:, data: and blob:", async () => {
    const s = await session({ picker: false });
    const { page, requests } = s;
    await enterScores(page, "30.1", "0");
    await page.click("#cmdCompute");
    await expectBox(page, { text: "Too many steps" });
    await Promise.all([page.waitForEvent("download"), page.click("#cmdSaveOutput")]);
    await page.click("#File1");
    await page.click("#mnuPrint");
    await page.reload();
    await waitReady(page);
    assert.ok(requests.length > 0);
    const outside = requests.filter((url) => !/^(file|data|blob):/.test(url));
    assert.deepEqual(outside, []);
    await s.close();
});

test("the hosted site installs its files and works offline after the first visit", async () => {
    await withHostedSite(browser.browser, async (page, goOffline) => {
        const manifest = await page.evaluate(async () => {
            const link = document.querySelector("link[rel=manifest]");
            const response = await fetch(link.href);
            const content = await response.json();
            const icons = await Promise.all(content.icons.map(async (icon) => (await fetch(icon.src)).status));
            return { display: content.display, start: content.start_url, icons };
        });
        assert.deepEqual(manifest, { display: "standalone", start: "./", icons: [200, 200, 200] });
        await goOffline();
        await enterScores(page, "25", "20");
        await page.click("#cmdCompute");
        assert.ok((await saveOutput(page)).equals(batchReport([["25", "20"]])));
    });
});

// Where the browser's settings block this page's storage (site data), the calculator still
// computes: the page says once, in the view, that the inputs are not kept; no box.
test("with the browser's storage blocked, Compute gives its report and the page says once that the inputs are not kept", async () => {
    const profile = mkdtempSync(join(tmpdir(), "pelk-blocked-storage-"));
    const server = createSiteServer(join(webBuild, "site"));
    const address = await listen(server, 0);
    let context = null;
    try {
        mkdirSync(join(profile, "Default"));
        writeFileSync(join(profile, "Default", "Preferences"),
            JSON.stringify({ profile: { default_content_setting_values: { cookies: 2 } } }));
        for (const url of [onePage, address]) {
            context = await chromium.launchPersistentContext(profile, {
                executablePath: ChromiumPath, headless: true, args: ChromiumFlags,
            });
            const s = await sessionIn(context, { url });
            const { page } = s;
            assert.equal(await page.evaluate(() => {
                try {
                    return String(window.localStorage);
                } catch (error) {
                    return error.name;
                }
            }), "SecurityError", "the browser blocks the page's storage");
            const notes = () => page.$$eval("[role=status]", (all) => all.filter((note) => note.checkVisibility())
                .map((note) => note.textContent.replace(/\s+/g, " ")));
            const expectedNote = [
                "This browser does not let this page keep any data (its settings or its administrator block site data for this page), " +
                "so the last accepted scores will not be kept in this browser. Everything else works as usual.",
            ];
            assert.deepEqual(await notes(), expectedNote, url);
            assert.ok(await page.isVisible("#storageNote"));
            assert.ok(!await page.isVisible("#storageKept"));
            for (const [raw, nart] of [["25", "20"], ["12", "35"]]) {
                await enterScores(page, raw, nart);
                await page.click("#cmdCompute");
                assert.equal(await openBox(page), null, `no box for ${raw}, ${nart} (${url})`);
                assert.ok(await isShown(page, "frmTemplateResults"));
                await page.click("#cmdReturn");
            }
            await page.click("#btnclearData");
            assert.equal(await openBox(page), null);
            await page.click("#cmdCompute");
            await expectBox(page, { text: "INPUT ERROR\n\n(  Raw score on the PELK:  )\n\nData has not been entered in this field." });
            await enterScores(page, "25", "20");
            await page.click("#cmdCompute");
            assert.ok((await saveOutput(page)).equals(batchReport([["25", "20"], ["12", "35"], ["25", "20"]])), url);
            assert.deepEqual(await notes(), expectedNote, "the note is there once, and no other");
            context = null;
            await s.close();
        }
    } finally {
        // The browser ends before its profile folder is removed, also after a failure.
        await context?.close();
        server.closeAllConnections();
        server.close();
        rmSync(profile, { recursive: true, force: true });
    }
});

// The report's notes lines are the desktop's for the same typing (tests/ui/fixtures, which the
// desktop's window test checks against the desktop), whatever the width of the window and
// whether scroll bars take room (classic) or not (overlay: headless, macOS, phones).
test("notes lines are the desktop's at 360, 640 and 1280 pixels, with overlay and classic scroll bars", async () => {
    const notes = JSON.parse(readFileSync(join(repositoryRoot, "tests", "ui", "fixtures", "notes-lines.json"), "utf8"));
    const plain = batchReport([["25", "20"]]).toString("latin1");
    for (const scrollBars of ["overlay", "classic"]) {
        // Playwright hides a headless chromium's scroll bars, as overlay scroll bars take no room.
        const styled = await chromium.launch({
            executablePath: ChromiumPath, headless: true, args: ChromiumFlags,
            ignoreDefaultArgs: scrollBars === "classic" ? ["--hide-scrollbars"] : [],
        });
        try {
            for (const width of [360, 640, 1280]) {
                const s = await newSession(styled, { url: onePage, context: { viewport: { width, height: 800 } } });
                const { page } = s;
                const scrollBarWidth = await page.evaluate(() => {
                    const probe = document.createElement("div");
                    probe.style.cssText = "position: absolute; width: 100px; height: 100px; overflow: scroll";
                    document.body.append(probe);
                    const scrollBar = probe.offsetWidth - probe.clientWidth;
                    probe.remove();
                    return scrollBar;
                });
                assert.equal(scrollBarWidth > 0, scrollBars === "classic", `${scrollBars} scroll bars: ${scrollBarWidth} px`);
                await enterScores(page, "25", "20");
                for (const { typed, notesLines } of notes) {
                    const name = `${scrollBars} scroll bars, ${width} px: ${JSON.stringify(typed.slice(0, 40))}`;
                    await page.click("#memoComments");
                    await page.keyboard.press("Control+a");
                    await page.keyboard.press("Delete");
                    for (const [index, line] of typed.split("\n").entries()) {
                        if (index > 0)
                            await page.keyboard.press("Enter");
                        await page.keyboard.insertText(line);
                    }
                    await page.click("#cmdCompute");
                    // Decoded by the browser: node's decoder takes windows-1252 for latin1.
                    const saved = await page.evaluate((bytes) => new TextDecoder("windows-1252").decode(new Uint8Array(bytes)),
                        [...await saveOutput(page)]);
                    assert.equal(saved, plain.replace("\r\n INPUTS:\r\n", `\r\n${notesLines.join("\r\n")}\r\n INPUTS:\r\n`), name);
                    await page.click("#cmdClearResults");
                    await page.click("#cmdReturn");
                }
                await s.close();
            }
        } finally {
            await styled.close();
        }
    }
});

// A message box keeps the focus on its default button, OK or the question's No, whatever is
// clicked in it or behind it, and Enter answers it.
test("a click on a box's text, its title or the page behind it leaves the focus on its button; Enter answers it", async () => {
    const s = await session();
    const { page } = s;
    // The second click of a double-click lands on the box that the first one opened.
    await enterScores(page, "30.1", "0");
    await page.dblclick("#cmdCompute");
    await expectBox(page, { text: "Too many steps" });
    assert.ok(await isShown(page, "frmTemplateResults"));
    assert.equal(await focused(page), "cmdReturn");
    await page.click("#cmdReturn");

    const boxes = [
        { name: "a Compute warning", open: async () => {
            await typeInto(page, "txtInput1", "50.5");
            await page.click("#cmdCompute");
        }, box: { text: "INPUT ERROR\n(  Raw score on the PELK:  50.500  )\nRaw PELK scores cannot be negative and cannot exceed 50 " } },
        { name: "the length box", open: async () => {
            await typeInto(page, "txtInput1", "1234567");
        }, box: { text: tooLong } },
        { name: "the Exit question", open: async () => {
            await page.click("#ExitBtn");
        }, box: { text: "Exit from program?", title: "Confirm", buttons: ["Yes", "No"] } },
    ];
    const where = {
        "its text": () => page.click("#messageText"),
        "its title": () => page.click("#messageTitle"),
        "the page behind it": () => page.mouse.click(3, 3),
        "between its buttons": async () => {
            const bar = await page.$eval(".box-buttons", (buttons) => {
                const rect = buttons.getBoundingClientRect();
                return { x: rect.left + 2, y: rect.top + rect.height / 2 };
            });
            await page.mouse.click(bar.x, bar.y);
        },
    };
    for (const { name, open, box } of boxes) {
        for (const [target, click] of Object.entries(where)) {
            await open();
            await click();
            assert.ok(await openBox(page), `${name} stays open after a click on ${target}`);
            await expectBox(page, { ...box, when: `after a click on ${target}` });
            assert.ok(await isShown(page, "frmTemplate"), `${name}, ${target}`);
        }
    }
    assert.equal(await valueOf(page, "txtInput1"), "123456");
    await s.close();
});

// Text from an input method or an on-screen keyboard arrives whole; the keystroke filter
// judges each of its characters.
test("composed and inserted texts are judged character by character", async () => {
    const s = await session();
    const { page } = s;
    const cdp = await page.context().newCDPSession(page);
    const compose = async (text) => {
        for (let length = 1; length <= text.length; ++length)
            await cdp.send("Input.imeSetComposition", { text: text.slice(0, length), selectionStart: length, selectionEnd: length });
        await cdp.send("Input.insertText", { text });
    };
    const insert = (text) => page.keyboard.insertText(text);
    const cases = [
        { way: "composed", enter: compose, before: "", typed: "12", value: "12", warned: false },
        { way: "composed", enter: compose, before: "", typed: "1a", value: "1", warned: true },
        { way: "composed", enter: compose, before: "5", typed: "a2b.", value: "52.", warned: true },
        { way: "inserted", enter: insert, before: "", typed: "42", value: "42", warned: false },
        { way: "inserted", enter: insert, before: "", typed: "4x2", value: "42", warned: true },
        { way: "inserted", enter: insert, before: "-", typed: "\uff11\uff12", value: "-", warned: true },
        { way: "inserted", enter: insert, before: "3", typed: "-.5", value: "3-.5", warned: false },
    ];
    for (const { way, enter, before, typed, value, warned } of cases) {
        const name = `${way} ${JSON.stringify(typed)} after ${JSON.stringify(before)}`;
        await typeInto(page, "txtInput1", before);
        const beeps = (await record(page)).beeps;
        await enter(typed);
        if (warned)
            await expectBox(page, { text: numericOnly, when: name });
        assert.equal(await openBox(page), null, name);
        assert.equal(await valueOf(page, "txtInput1"), value, name);
        assert.equal(await focused(page), "txtInput1", name);
        assert.equal((await record(page)).beeps - beeps, warned ? 1 : 0, name);
    }
    await s.close();
});

// Browser zoom and small screens: the text grows with the zoom, the page flows to the window's
// width without scrolling sideways, every control can be touched (24 x 24 pixels at least),
// and the controls keep their ids, captions and order; where the window is wide enough the
// desktop's layout stays.
test("zoom and small screens: text follows the zoom, the page reflows, targets are large enough, the desktop layout stays where it fits", async () => {
    // The controls a person can reach, in the page's order: id and caption (or label).
    const controls = (page) => page.$$eval("input, button, textarea, select, [role=menuitem]", (elements) => elements
        .filter((element) => element.checkVisibility())
        .map((element) => `${element.id}: ${(element.labels?.[0] ?? element).textContent || element.getAttribute("aria-label")}`));
    const sideways = (page) => page.evaluate(() => document.documentElement.scrollWidth - document.documentElement.clientWidth);
    // Each visible control's size in CSS pixels and the text's size as shown (zoom included).
    const sizes = (page) => page.$$eval("input, button, textarea, select, [role=menuitem], label, legend, .caption", (elements) => elements
        .filter((element) => element.checkVisibility())
        .map((element) => {
            const rect = element.getBoundingClientRect();
            const fontSize = parseFloat(getComputedStyle(element).fontSize) * element.currentCSSZoom;
            return { id: element.id || element.className, target: !/^(LABEL|LEGEND|H1)$/.test(element.tagName), width: rect.width, height: rect.height, fontSize };
        }));
    const textSizes = async (page) => Object.fromEntries((await sizes(page)).map(({ id, fontSize }) => [id, fontSize]));
    const visit = async (page, each) => {
        await each("the worksheet");
        await enterScores(page, "25", "20");
        await page.click("#cmdCompute");
        await each("the results window");
        await page.click("#File1");
        await each("the open menu");
        await page.keyboard.press("Escape");
        await page.click("#cmdExit");
        await each("the Exit question");
        await page.keyboard.press("Enter");
        await page.click("#cmdReturn");
        await page.click("#openBatch");
        await each("Score a file");
        await page.click("#batchReturn");
        await page.click("#cmdCompute");
    };

    const wide = await session({ context: { viewport: { width: 1280, height: 800 } } });
    const desktopControls = await controls(wide.page);
    const desktopText = await textSizes(wide.page);
    const layout = await wide.page.$$eval("#frmTemplate, #memoComments, #txtInput1, #cmdCompute, #ExitBtn", (elements) => {
        const window = elements[0].getBoundingClientRect();
        return elements.slice(1).map((element) => {
            const rect = element.getBoundingClientRect();
            return [element.id, rect.left - window.left, rect.width, rect.height];
        });
    });
    // Left edges from the window's outer edge: its frame, then the desktop's places.
    assert.deepEqual(layout, [["txtInput1", 621, 56, 24], ["memoComments", 113, 666, 25], ["cmdCompute", 29, 165, 37], ["ExitBtn", 604, 161, 37]]);
    await wide.close();

    // A 1280-pixel window at 200% and 400% zoom, a phone, the narrowest width reflow asks for.
    const screens = [
        { name: "200% zoom", viewport: { width: 640, height: 400 }, deviceScaleFactor: 2 },
        { name: "400% zoom", viewport: { width: 320, height: 200 }, deviceScaleFactor: 4 },
        { name: "a phone", viewport: { width: 360, height: 640 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true },
    ];
    for (const { name, ...screen } of screens) {
        const s = await session({ context: screen });
        const { page } = s;
        assert.deepEqual(await controls(page), desktopControls, `${name}: the same controls, captions and order`);
        for (const [id, fontSize] of Object.entries(await textSizes(page)))
            assert.ok(desktopText[id] === undefined || fontSize >= desktopText[id], `${name}: the text of ${id} is ${fontSize} px, not shrunk from ${desktopText[id]}`);
        await visit(page, async (state) => {
            assert.equal(await sideways(page), 0, `${name}, ${state}: no scrolling sideways`);
            for (const { id, target, width, height } of await sizes(page)) {
                if (target)
                    assert.ok(width >= 24 && height >= 24, `${name}, ${state}: ${id} is ${width} x ${height}`);
            }
        });
        assert.ok(await isShown(page, "frmTemplateResults"));
        assert.ok((await saveOutput(page)).equals(batchReport([["25", "20"], ["25", "20"]])), name);
        await s.close();
    }
});

test("after Exit the page still has its level-one heading", async () => {
    const s = await session();
    const { page } = s;
    await page.click("#ExitBtn");
    await page.click("#boxYes");
    assert.ok(await isShown(page, "ended"));
    assert.deepEqual(await page.$$eval("h1", (headings) => headings.filter((heading) => heading.checkVisibility()).map((heading) => heading.textContent)), [title]);
    await s.close();
});

// After each Compute the new report is in view: its last line, and its first where the report
// fits the memo, also when the memo was scrolled back to the first report before.
test("after Compute the new report is in view, in the desktop's layout and on a phone", async () => {
    for (const viewport of [{ width: 1280, height: 800 }, { width: 360, height: 640 }]) {
        const s = await session({ context: { viewport } });
        const { page } = s;
        for (const [index, raw] of ["25", "12", "40"].entries()) {
            if (index > 0) {
                await page.$eval("#memoResults", (memo) => { memo.scrollTop = 0; });
                await page.click("#cmdReturn");
            }
            const before = (await valueOf(page, "memoResults")).length;
            await enterScores(page, raw, "20");
            await page.click("#cmdCompute");
            // Where the report's first and last lines stand in the memo's text, measured in a
            // copy of the memo laid out as the memo lays it out.
            const view = await page.$eval("#memoResults", (memo, start) => {
                const style = getComputedStyle(memo);
                const copy = document.createElement("div");
                for (const name of ["fontFamily", "fontSize", "lineHeight", "whiteSpace", "overflowWrap", "wordBreak", "paddingTop", "paddingLeft", "paddingRight"])
                    copy.style[name] = style[name];
                Object.assign(copy.style, { position: "absolute", visibility: "hidden", boxSizing: "border-box", width: `${memo.clientWidth}px` });
                document.body.append(copy);
                const topOf = (offset) => {
                    copy.textContent = memo.value.slice(0, offset);
                    const marker = document.createElement("span");
                    marker.textContent = "x";
                    copy.append(marker);
                    return marker.offsetTop;
                };
                const lineHeight = topOf(memo.value.indexOf("\n") + 1) - topOf(0);
                const end = memo.value.trimEnd().length;
                const result = { first: topOf(start), last: topOf(memo.value.lastIndexOf("\n", end - 1) + 1), lineHeight,
                    scrollTop: memo.scrollTop, height: memo.clientHeight };
                copy.remove();
                return result;
            }, before);
            const inView = (top) => top >= view.scrollTop && top + view.lineHeight <= view.scrollTop + view.height;
            const name = `${viewport.width} px, report ${index + 1}: ${JSON.stringify(view)}`;
            assert.ok(inView(view.last), `the last line in view (${name})`);
            if (view.last - view.first + view.lineHeight <= view.height)
                assert.ok(inView(view.first), `the first line in view (${name})`);
            else
                assert.equal(viewport.width, 360, `the report fits the desktop's memo (${name})`);
        }
        await s.close();
    }
});
