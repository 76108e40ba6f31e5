// SPDX-License-Identifier: MIT
// The results window: the accumulated reports, Save Output, Print All and Print Selection,
// Clear Results, Return to Worksheet and Exit.

import { reasonOf, wellFormed, withCrLf, withLineFeeds } from "./core.js";

export class ResultsWindow {
    constructor(app) {
        this.app = app;
        const names = app.controls.results;
        const byId = (id) => document.getElementById(id);
        this.section = byId(names.Window);
        this.caption = byId(`${names.Window}Caption`);
        this.memoResults = byId(names.Results);
        this.cmdSaveOutput = byId(names.SaveOutput);
        this.cmdClearResults = byId(names.ClearResults);
        this.cmdReturn = byId(names.Return);
        this.cmdExit = byId(names.Exit);
        this.menuButton = byId(names.PrinterMenu);
        this.menu = byId("printerMenu");
        this.mnuPrint = byId(names.PrintAll);
        this.mnuPrintSelection = byId(names.PrintSelection);
        this.firstFocus = byId(app.texts.resultsFirstFocus);
        this.menuItems = [this.mnuPrint, this.mnuPrintSelection];
        this.printText = byId("printText");

        this.cmdSaveOutput.addEventListener("click", () => this.cmdSaveOutputClick());
        this.cmdClearResults.addEventListener("click", () => this.cmdClearResultsClick());
        this.cmdReturn.addEventListener("click", () => this.cmdReturnClick());
        this.cmdExit.addEventListener("click", () => this.cmdExitClick());
        this.wireMenu();
        this.setCaptions();
    }

    setCaptions() {
        const texts = this.app.texts;
        this.memoResults.setAttribute("aria-label", texts.resultsName);
        this.cmdSaveOutput.textContent = texts.saveOutputCaption;
        this.cmdClearResults.textContent = texts.clearResultsCaption;
        this.cmdReturn.textContent = texts.returnCaption;
        this.cmdExit.textContent = texts.exitCaption;
        this.menuButton.textContent = texts.printerMenuCaption;
        this.mnuPrint.textContent = texts.printAllCaption;
        this.mnuPrintSelection.textContent = texts.printSelectionCaption;
    }

    FormCreate() {
        this.caption.textContent = this.app.texts.resultsInitialCaption;
        this.memoResults.value = "";
        this.proposedSaveName = this.app.texts.proposedSaveName;
        this.shownBefore = false;
        this.closeMenu(false);
    }

    // The results text as the program holds it: its lines separated by CR LF. The memo gives
    // its text with LF line ends; no line of the text holds a CR of its own (a textarea keeps
    // none), so putting CR before each LF gives the text back exactly.
    resultsText() {
        return withCrLf(wellFormed(this.memoResults.value));
    }

    FormShow(rememberedFocus) {
        if (!this.shownBefore) {
            this.shownBefore = true;
            this.firstFocus.focus();
            return;
        }
        (rememberedFocus ?? this.firstFocus).focus();
    }

    // A Compute command that passed its checks: the caption, then the report.
    ReceiveReport(reportLines) {
        this.caption.textContent = this.app.texts.resultsCaption;
        // Only what the appending rule adds goes into the memo, so that the user's text and
        // selection stay as they are.
        const added = this.app.core.appendedText(this.resultsText(), reportLines);
        const end = this.memoResults.value.length;
        this.memoResults.setRangeText(withLineFeeds(added), end, end, "preserve");
        // The new report in view, as an edit control shows the text just appended: its last
        // line at the bottom, and so all of it where it fits.
        this.memoResults.scrollTop = this.memoResults.scrollHeight;
    }

    async cmdSaveOutputClick() {
        const { core, boxes } = this.app;
        if (typeof window.showSaveFilePicker !== "function") {
            this.download(core.windows1252Bytes(this.resultsText()));
            return;
        }
        let handle;
        try {
            handle = await window.showSaveFilePicker({
                suggestedName: this.proposedSaveName,
                types: [{ description: "Text files", accept: { "text/plain": [".txt"] } }],
            });
        } catch (error) {
            if (error.name !== "AbortError")
                await boxes.show("error", `Cannot save the results: ${reasonOf(error)}`);
            return;
        }
        this.proposedSaveName = handle.name;
        let writable = null;
        try {
            // The file's old contents are replaced whole, only once the new ones are written.
            writable = await handle.createWritable();
            await writable.write(core.windows1252Bytes(this.resultsText()));
            await writable.close();
        } catch (error) {
            await writable?.abort().catch(() => {});
            await boxes.show("error", core.cannotWriteFile(handle.name, reasonOf(error)));
        }
    }

    // Where the browser lets no page choose a file: a download, which the browser names or asks for.
    download(bytes) {
        const url = URL.createObjectURL(new Blob([bytes], { type: "text/plain" }));
        const link = document.createElement("a");
        link.href = url;
        link.download = this.app.texts.proposedSaveName;
        link.hidden = true;
        document.body.append(link);
        link.click();
        link.remove();
        setTimeout(() => URL.revokeObjectURL(url), 60_000);
    }

    cmdClearResultsClick() {
        this.memoResults.value = "";
    }

    cmdReturnClick() {
        this.app.showWorksheet();
    }

    async cmdExitClick() {
        if (await this.app.boxes.show("confirm", this.app.texts.exitQuestion) === "yes")
            this.app.end();
    }

    // The text, as the program's code page gives it, and one line end, in Courier New 8 pt
    // and nothing else on the paper; the browser's print dialog comes first.
    print(text) {
        const root = document.documentElement;
        this.printText.textContent = withLineFeeds(this.app.core.throughCodePage(text + "\r\n"));
        root.classList.add("printing-report");
        window.addEventListener("afterprint", () => {
            root.classList.remove("printing-report");
            this.printText.textContent = "";
        }, { once: true });
        window.print();
    }

    mnuPrintClick() {
        this.print(this.resultsText());
    }

    mnuPrintSelectionClick() {
        const { selectionStart, selectionEnd } = this.memoResults;
        const warning = this.app.core.printSelectionWarning(selectionStart !== selectionEnd);
        if (warning !== null) {
            this.app.boxes.show("warning", warning);
            return;
        }
        this.print(withCrLf(wellFormed(this.memoResults.value.slice(selectionStart, selectionEnd))));
    }

    // The menu "Printer options...": opened by a click, Enter, Space or the down arrow, its
    // entries chosen with the arrows and Enter; Esc or a click elsewhere closes it. A click
    // on it leaves the focus (and the memo's selection) where it was, as a menu bar does.
    wireMenu() {
        const button = this.menuButton;
        button.addEventListener("mousedown", (event) => event.preventDefault());
        button.addEventListener("click", () => {
            if (this.menu.hidden)
                this.openMenu();
            else
                this.closeMenu(true);
        });
        button.addEventListener("keydown", (event) => {
            if (event.key === "ArrowDown" || event.key === "ArrowUp") {
                event.preventDefault();
                this.openMenu(event.key === "ArrowUp" ? this.menuItems.length - 1 : 0);
            }
        });
        const commands = [() => this.mnuPrintClick(), () => this.mnuPrintSelectionClick()];
        this.menuItems.forEach((item, index) => {
            item.addEventListener("mousedown", (event) => event.preventDefault());
            item.addEventListener("click", () => this.choose(commands[index]));
            item.addEventListener("keydown", (event) => {
                const count = this.menuItems.length;
                if (event.key === "ArrowDown" || event.key === "ArrowUp") {
                    event.preventDefault();
                    this.menuItems[(index + (event.key === "ArrowDown" ? 1 : count - 1)) % count].focus();
                } else if (event.key === "Home" || event.key === "End") {
                    event.preventDefault();
                    this.menuItems[event.key === "Home" ? 0 : count - 1].focus();
                } else if (event.key === "Enter" || event.key === " ") {
                    event.preventDefault();
                    this.choose(commands[index]);
                } else if (event.key === "Escape") {
                    event.preventDefault();
                    this.closeMenu(true);
                } else if (event.key === "Tab") {
                    this.closeMenu(false);
                }
            });
        });
        document.addEventListener("mousedown", (event) => {
            if (!this.menu.hidden && !this.menu.contains(event.target) && event.target !== button)
                this.closeMenu(false);
        });
    }

    openMenu(index = 0) {
        if (this.menu.hidden)
            this.focusBeforeMenu = document.activeElement;
        this.menu.hidden = false;
        this.menuButton.setAttribute("aria-expanded", "true");
        this.menuItems[index].focus();
    }

    // Closes the menu; with returnFocus the focus goes back where it was before it opened.
    closeMenu(returnFocus) {
        if (this.menu.hidden)
            return;
        this.menu.hidden = true;
        this.menuButton.setAttribute("aria-expanded", "false");
        const before = this.focusBeforeMenu;
        this.focusBeforeMenu = null;
        if (returnFocus)
            (before && before !== document.body && before.isConnected ? before : this.menuButton).focus();
    }

    choose(command) {
        this.closeMenu(true);
        command();
    }
}
