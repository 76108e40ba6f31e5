// SPDX-License-Identifier: MIT
// The worksheet: the scores, the options, the notes, and the Compute, Clear Data and Exit
// commands.

import { byteString, reasonOf, reportDecimalSeparator, wellFormed } from "./core.js";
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

const fieldNames = ["txtInput1", "txtInput2", "txtInput3", "txtInput4", "txtInput5", "txtInput6", "txtInput7", "txtinput8"];

// Above this length the description gets its vertical scroll bar.
const DescriptionScrollLength = 550;

export class Worksheet {
    constructor(app) {
        this.app = app;
        const byId = (id) => document.getElementById(id);
        this.section = byId("frmTemplate");
        this.caption = byId("frmTemplateCaption");
        this.description = byId("DescripFld");
        this.labels = fieldNames.map((_, k) => byId(`Label${k + 1}`));
        this.inputs = fieldNames.map((name) => byId(name));
        this.options = [byId("RadioButton1"), byId("RadioButton2")];
        this.memoComments = byId("memoComments");
        this.cmdCompute = byId("cmdCompute");
        this.btnclearData = byId("btnclearData");
        this.ExitBtn = byId("ExitBtn");
        this.settings = { inputCount: app.texts.inputCount, restoreCount: app.texts.restoreCount };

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
        this.description.classList.toggle("scrolls", texts.description.length > DescriptionScrollLength);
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
        this.inputs.forEach((input, k) => {
            const visible = k + 1 <= this.settings.inputCount;
            input.hidden = !visible;
            this.labels[k].hidden = !visible;
        });
    }

    // Each time the worksheet is shown: an empty raw score takes the focus; otherwise the
    // focus goes where it was when the worksheet was hidden.
    FormShow(rememberedFocus) {
        if (this.inputs[0].value === "") {
            this.inputs[0].focus();
            return;
        }
        const k = this.settings.restoreCount;
        if (k >= 1 && k <= 7) {
            (this.inputs[k].hidden ? this.inputs[k - 1] : this.inputs[k]).focus();
            return;
        }
        rememberedFocus?.focus();
    }

    setRowTwoVisible(visible) {
        this.labels[1].hidden = !visible;
        this.inputs[1].hidden = !visible;
    }

    RadioButton1Click() {
        this.setRowTwoVisible(false);
        this.inputs[0].focus();
    }

    RadioButton2Click() {
        this.setRowTwoVisible(true);
        this.inputs[0].focus();
    }

    // The notes as the desktop's memo displays them, whatever this page's memo measures.
    displayedNotesLines() {
        return displayedLines(this.memoComments, this.app.texts.notesLineWidth).map(wellFormed);
    }

    memoCommentsEnter() {
        if (this.displayedNotesLines().length > 1)
            this.memoComments.classList.add("grown");
    }

    memoCommentsKeyUp(event) {
        if (this.displayedNotesLines().length > 1 || event.key === "Enter")
            this.memoComments.classList.add("grown");
    }

    memoCommentsExit() {
        this.memoComments.classList.remove("grown");
    }

    async cmdComputeClick() {
        const { core, texts, boxes } = this.app;
        const commandStart = performance.now();
        const fieldTexts = this.inputs.map((input) => wellFormed(input.value));
        const entry = {
            fieldTexts,
            fieldVisible: this.inputs.map((input) => !input.hidden),
            nartOption: this.options[1].checked,
            notesLines: this.displayedNotesLines(),
            decimalSeparator: reportDecimalSeparator(core),
        };
        const coreStart = performance.now();
        const outcome = core.compute(entry);
        measureSince("pelk:compute", coreStart);
        if (outcome.refused) {
            // The focus goes to the field once the box is closed.
            await boxes.show("warning", outcome.warning);
            this.inputs[outcome.row].focus();
            return;
        }
        // A failure to store the inputs ends the command: no report. Where the browser
        // gives the page no storage at all, the report comes all the same (the page says
        // once that the inputs are not kept).
        const storage = this.app.storage();
        try {
            storage?.setItem(texts.dataFileName, byteString(core.previousDataBytes(fieldTexts)));
        } catch (error) {
            await boxes.show("error", `Cannot write the file ${texts.dataFileName}: ${reasonOf(error)}`);
            return;
        }
        if (outcome.tooManySteps)
            await boxes.show("warning", texts.tooManyStepsWarning);
        this.app.showResults(outcome.reportLines);
        measureSince("pelk:compute-command", commandStart);
    }

    btnclearDataClick() {
        for (const input of this.inputs)
            input.value = "";
        this.memoComments.value = "";
        try {
            this.app.storage()?.removeItem(this.app.texts.dataFileName);
        } catch {
            // A delete that fails is not reported.
        }
        this.inputs[0].focus();
    }

    async ExitBtnClick() {
        if (await this.app.boxes.show("confirm", this.app.texts.exitQuestion) === "yes")
            this.app.end();
    }
}
