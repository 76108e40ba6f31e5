// SPDX-License-Identifier: MIT
// The notes memo's lines as it displays them: a line that wraps gives one line for each
// displayed piece (blanks at the end of a piece stay with it), and an empty last line does
// not count. The pieces are measured in a copy of the memo's text laid out with the memo's
// own font and wrapping, at a given width: the report's lines break where the desktop's memo
// breaks them, whatever this page's box measures (its width changes with the window and the
// scroll bar's style).

const copiedStyles = [
    "fontFamily", "fontSize", "fontWeight", "fontStyle", "fontStretch", "fontKerning",
    "fontVariant", "fontFeatureSettings", "letterSpacing", "wordSpacing", "textTransform",
    "textRendering", "tabSize", "lineHeight", "wordBreak", "overflowWrap", "lineBreak",
    "hyphens", "direction",
];

let mirror = null;

function mirrorOf(memo, width) {
    if (!mirror) {
        mirror = document.createElement("div");
        mirror.setAttribute("aria-hidden", "true");
        Object.assign(mirror.style, {
            position: "absolute", left: "0", top: "0", visibility: "hidden", pointerEvents: "none",
            whiteSpace: "pre-wrap", padding: "0", border: "0", margin: "0", boxSizing: "content-box",
            height: "auto",
        });
    }
    // Outside the windows, so that nothing of their layout applies to it.
    if (mirror.parentNode !== document.body)
        document.body.append(mirror);
    const style = getComputedStyle(memo);
    for (const name of copiedStyles)
        mirror.style[name] = style[name];
    mirror.style.width = `${width}px`;
    return mirror;
}

// The displayed pieces of one paragraph (a text without line breaks).
function paragraphPieces(box, paragraph) {
    if (paragraph === "")
        return [""];
    box.textContent = paragraph;
    const node = box.firstChild;
    const range = document.createRange();
    const pieces = [];
    let pieceStart = 0;
    let lineTop = null;
    for (let i = 0; i < paragraph.length;) {
        const code = paragraph.charCodeAt(i);
        const step = code >= 0xd800 && code <= 0xdbff && i + 1 < paragraph.length ? 2 : 1;
        range.setStart(node, i);
        range.setEnd(node, i + step);
        const rects = range.getClientRects();
        if (rects.length > 0) {
            const rect = rects[0];
            if (lineTop !== null && rect.top - lineTop > rect.height / 2) {
                pieces.push(paragraph.slice(pieceStart, i));
                pieceStart = i;
            }
            lineTop = lineTop === null ? rect.top : Math.max(lineTop, rect.top);
        }
        i += step;
    }
    pieces.push(paragraph.slice(pieceStart));
    return pieces;
}

// The memo's lines as laid out at the given width in CSS pixels.
export function displayedLines(memo, width) {
    const text = memo.value;
    if (text === "")
        return [];
    const box = mirrorOf(memo, width);
    const lines = [];
    for (const paragraph of text.split("\n"))
        lines.push(...paragraphPieces(box, paragraph));
    box.textContent = "";
    if (lines.length > 0 && lines[lines.length - 1] === "")
        lines.pop();
    return lines;
}

