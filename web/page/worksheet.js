// SPDX-License-Identifier: MIT
// The worksheet: the scores, the options, the notes, and the Compute, Clear Data and Exit
// commands.

import { reasonOf, reportDecimalSeparator, wellFormed } from "./core.js";
import { watchInputField } from "./inputfields.js";
import { displayedLines } from "./notes.js";

// The times of a Compute, for the benchmark (web/bench); a browser without these measures
// computes all the same.
function measureSince(name, start) {
    try {
        performance.measure(name, { start });
    } catch {
        // An older browser takes no start time.
    }
}

export class Worksheet {
    constructor(app) {
        this.app = app;
        const names = app.controls.worksheet;
        const byId = (id) => document.getElementById(id);
        this.section = byId(names.Window);
        this.caption = byId(`${names.Window}Caption`);
        this.description = byId(names.Description);
        this.labels = names.Labels.map(byId);
        this.inputs = names.Inputs.map(byId);
        this.options = names.OptionButtons.map(byId);
        this.memoComments = byId(names.Notes);
        this.cmdCompute = byId(names.Compute);
        this.btnclearData = byId(names.ClearData);
        this.ExitBtn = byId(names.Exit);

        const { core, boxes } = app;
        for (const input of this.inputs)
            watchInputField(input, core, boxes);
        this.options[0].addEventListener("click", () => this.RadioButton1Click());
        this.options[1].addEventListener("click", () => this.RadioButton2Click());
        this.memoComments.addEventListener("focus", () => this.memoCommentsEnter());
        this.memoComments.addEventListener("keyup", (event) => this.memoCommentsKeyUp(event));
        this.memoComments.addEventListener("blur", () => this.memoCommentsExit());
        this.cmdCompute.addEventListener("click", () => this.cmdComputeClick());
        this.btnclearData.addEventListener("click", () => this.btnclearDataClick());
        this.ExitBtn.addEventListener("click", () => this.ExitBtnClick());
        this.setCaptions();
    }

    setCaptions() {
        const texts = this.app.texts;
        const byId = (id) => document.getElementById(id);
        this.caption.textContent = texts.programTitle;
        this.description.value = texts.description;
        this.description.setAttribute("aria-label", texts.descriptionName);
        this.description.classList.toggle("scrolls", this.app.core.descriptionScrolls(texts.description.length));
        // The memo's heights, at rest and grown, are the desktop's.
        const root = document.documentElement.style;
        root.setProperty("--notes-height", `${texts.notesHeight}px`);
        root.setProperty("--grown-notes-height", `${texts.grownNotesHeight}px`);
        texts.inputCaptions.forEach((caption, k) => { this.labels[k].textContent = caption; });
        byId("lblComments").textContent = texts.commentsCaption;
        byId("OptionsCaption").textContent = texts.optionsCaption;
        byId("RadioButton1Caption").textContent = texts.optionCaptions[0];
        byId("RadioButton2Caption").textContent = texts.optionCaptions[1];
        this.cmdCompute.textContent = texts.computeCaption;
        this.btnclearData.textContent = texts.clearDataCaption;
        this.ExitBtn.textContent = texts.exitCaption;
    }

    // As the program starts: empty fields and notes, the second option, the rows the
    // settings show.
    FormCreate() {
        this.memoComments.value = "";
        this.memoComments.classList.remove("grown");
        for (const input of this.inputs)
            input.value = "";
        this.options[1].checked = true;
        // The previous-data file is never read back: nothing of it returns into the page.
        this.play(this.app.core.rowsAtStartSteps());
    }

    // Each time the worksheet is shown. Hiding the view dropped the focus: where no step
    // moves it, it goes back where it was.
    FormShow(rememberedFocus) {
        const steps = this.app.core.worksheetShownSteps(this.inputs[0].value === "",
            this.inputs.map((input) => !input.hidden));
        this.play(steps);
        if (!steps.some((step) => step.what === "focusField"))
            rememberedFocus?.focus();
    }

    RadioButton1Click() {
        this.play(this.app.core.optionSteps(false));
    }

    RadioButton2Click() {
        this.play(this.app.core.optionSteps(true));
    }

    // The notes as the desktop's memo displays them, whatever this page's memo measures.
    displayedNotesLines() {
        return displayedLines(this.memoComments, this.app.texts.notesLineWidth).map(wellFormed);
    }

    memoCommentsEnter() {
        if (this.app.core.notesMemoGrows(this.displayedNotesLines().length, false))
            this.memoComments.classList.add("grown");
    }

    memoCommentsKeyUp(event) {
        if (this.app.core.notesMemoGrows(this.displayedNotesLines().length, event.key === "Enter"))
            this.memoComments.classList.add("grown");
    }

    memoCommentsExit() {
        this.memoComments.classList.remove("grown");
    }

    async cmdComputeClick() {
        const { core } = this.app;
        const commandStart = performance.now();
        const entry = {
            fieldTexts: this.inputs.map((input) => wellFormed(input.value)),
            fieldVisible: this.inputs.map((input) => !input.hidden),
            nartOption: this.options[1].checked,
            notesLines: this.displayedNotesLines(),
            decimalSeparator: reportDecimalSeparator(core),
        };
        const coreStart = performance.now();
        const steps = core.computeSteps(entry);
        measureSince("pelk:compute", coreStart);
        await this.play(steps, entry.fieldTexts);
        measureSince("pelk:compute-command", commandStart);
    }

    btnclearDataClick() {
        this.play(this.app.core.clearDataSteps());
    }

    // A command's steps, in order, each box awaited before the next step. A failure to
    // store the inputs shows its error box and ends the command. fieldTexts: what the
    // command read from the fields, which the inputs' store keeps.
    async play(steps, fieldTexts) {
        const { core, texts, boxes, store } = this.app;
        for (const step of steps) {
            switch (step.what) {
            case "warn":
                await boxes.show("warning", step.text);
                break;
            case "focusField":
                this.inputs[step.row].focus();
                break;
            case "showRow":
                this.labels[step.row].hidden = !step.shown;
                this.inputs[step.row].hidden = !step.shown;
                break;
            case "clearEntries":
                for (const input of this.inputs)
                    input.value = "";
                this.memoComments.value = "";
                break;
            case "storeInputs":
                try {
                    store.keep(texts.dataFileName, core.previousDataBytes(fieldTexts));
                } catch (error) {
                    await boxes.show("error", core.cannotWriteFile(texts.dataFileName, reasonOf(error)));
                    return;
                }
                break;
            case "deleteStoredInputs":
                store.remove(texts.dataFileName);
                break;
            case "bringToFront":
                // One view shows at a time, and it is this one: nothing to bring forward.
                break;
            case "showReport":
                this.app.showResults(step.reportLines);
                break;
            default:
                throw new Error(`the page cannot play the step ${step.what}`);
            }
        }
    }

    async ExitBtnClick() {
        if (await this.app.boxes.show("confirm", this.app.texts.exitQuestion) === "yes")
            this.app.end();
    }
}
