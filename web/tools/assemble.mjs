// SPDX-License-Identifier: MIT
// Puts the page around the compiled core:
//   OUT/site/    the page for hosting: index.html, its script and style, the core's
//                pelk-core.js and pelk-core.wasm, the worker that scores a file, a service
//                worker and a web app manifest with icons (installs as an app, works
//                offline after the first visit);
//   OUT/pelk.html the same page in one file, the core's bytes and the scoring worker's code
//                inside it, for opening from disk: it loads nothing else.
// Usage: node assemble.mjs CORE_DIR OUT_DIR [PAGE_DIR]   (CORE_DIR holds pelk-core.js and
// pelk-core.wasm; PAGE_DIR, web/page unless named, the page's sources)
// A page whose controls' ids are not the core's control table is refused.

import { createHash } from "node:crypto";
import { mkdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { createRequire } from "node:module";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";

const here = dirname(fileURLToPath(import.meta.url));
const defaultPageDir = join(here, "..", "page");
const iconSource = join(here, "..", "..", "data", "org.pelkcalculator.Pelk.svg");

function fail(message) {
    console.error(`assemble: ${message}`);
    process.exit(1);
}

function replaceOnce(text, from, to, what) {
    const at = text.indexOf(from);
    if (at < 0 || text.indexOf(from, at + from.length) >= 0)
        fail(`${what}: expected exactly one ${JSON.stringify(from)}`);
    return text.slice(0, at) + to + text.slice(at + from.length);
}

// The page's modules as one module script: each file's imports dropped and its exports made
// plain declarations, in the order their imports need. Only the forms the page uses are
// understood; anything else stops the build rather than giving a broken page.
export function bundle(directory, entry) {
    const order = [];
    const seen = new Set();
    const declared = new Map();
    const visit = (file) => {
        if (seen.has(file))
            return;
        seen.add(file);
        let source = readFileSync(join(directory, file), "utf8");
        const importLine = /^import\s*\{[^}]*\}\s*from\s*"\.\/([\w.-]+\.js)";\n/gm;
        for (const match of source.matchAll(importLine))
            visit(match[1]);
        source = source.replace(importLine, "");
        if (/^\s*import\b/m.test(source))
            fail(`${file}: an import the bundler does not understand`);
        source = source.replace(/^export (?=(?:async )?function |class |const |let )/gm, "");
        if (/^\s*export\b/m.test(source))
            fail(`${file}: an export the bundler does not understand`);
        const declaration = /^(?:async )?function\*? ?(\w+)|^(?:const|let|var|class) (\w+)/gm;
        for (const match of source.matchAll(declaration)) {
            const name = match[1] ?? match[2];
            if (declared.has(name))
                fail(`${file}: ${name} is declared in ${declared.get(name)} as well`);
            declared.set(name, file);
        }
        source = source.replace(/^\/\/ SPDX-License-Identifier: MIT\n/, "");
        order.push(`// ${file}\n${source}`);
    };
    visit(entry);
    return `// SPDX-License-Identifier: MIT\n${order.join("\n")}`;
}

// The page's script and style as shipped: without their comment lines and blank lines
// (they are read in web/page/), the licence line kept at the top.
function compactScript(code) {
    const [licence, ...lines] = code.split("\n");
    return [licence, ...lines.filter((line) => !/^\s*(\/\/.*)?$/.test(line))].join("\n") + "\n";
}

function compactStyle(css) {
    const licence = "/* SPDX-License-Identifier: MIT */\n";
    if (!css.startsWith(licence))
        fail("pelk.css: the licence line must come first");
    const rules = css.slice(licence.length).replace(/\/\*[\s\S]*?\*\//g, "");
    return licence + rules.split("\n").filter((line) => line.trim() !== "").join("\n") + "\n";
}

function inlineScript(code, what) {
    if (/<\/script/i.test(code) || /<!--/.test(code))
        fail(`${what} cannot stand inside a script element`);
    return code;
}

// The windows' controls carry the names of the core's control table as their ids, inside
// their window's section, and the page's script finds them by those names (the core's
// controls()). The results window draws its client area and its two panels with no
// element of their own: its panel "Panel1" would take the worksheet's id.
const drawnWithoutId = { results: new Set(["ClientArea", "ResultsPanel", "ButtonBar"]) };

// What differs between the page's ids and the table; empty where nothing does.
export function controlIdProblems(html, controls) {
    const problems = [];
    const idCount = new Map();
    for (const match of html.matchAll(/\sid="([^"]*)"/g))
        idCount.set(match[1], (idCount.get(match[1]) ?? 0) + 1);
    for (const [window, names] of Object.entries(controls)) {
        const section = new RegExp(`<section id="${names.Window}"[^>]*>[\\s\\S]*?</section>`).exec(html);
        if (!section) {
            problems.push(`no window with the id ${names.Window}`);
            continue;
        }
        const ids = new Set([...section[0].matchAll(/\sid="([^"]*)"/g)].map((match) => match[1]));
        for (const [role, name] of Object.entries(names)) {
            if (role === "Window" || drawnWithoutId[window]?.has(role))
                continue;
            for (const id of [name].flat()) {
                if (!ids.has(id))
                    problems.push(`${names.Window}: no control with the id ${id} (the table's ${role})`);
                else if (idCount.get(id) > 1)
                    problems.push(`the id ${id} is given ${idCount.get(id)} times`);
            }
        }
    }
    return problems;
}

// The core under node, for its control table.
async function loadCore(coreDir) {
    const PelkCore = createRequire(import.meta.url)(resolve(coreDir, "pelk-core.js"));
    // This emscripten's loader would fetch() a file path under node: the bytes go in directly.
    return PelkCore({ wasmBinary: readFileSync(join(coreDir, "pelk-core.wasm")) });
}

function manifest() {
    return JSON.stringify({
        name: "PELK Calculator",
        short_name: "PELK",
        description: "Scaled scores, confidence limits, and premorbid vs obtained scores on the PELK",
        lang: "en",
        start_url: "./",
        scope: "./",
        display: "standalone",
        background_color: "#ffffff",
        theme_color: "#1f4e79",
        icons: [
            { src: "icon.svg", sizes: "any", type: "image/svg+xml" },
            { src: "icon-192.png", sizes: "192x192", type: "image/png" },
            { src: "icon-512.png", sizes: "512x512", type: "image/png" },
        ],
    }, null, 2) + "\n";
}

async function main() {
    const [coreDir, outDir, pageDir = defaultPageDir] = process.argv.slice(2);
    if (!coreDir || !outDir)
        fail("usage: node assemble.mjs CORE_DIR OUT_DIR [PAGE_DIR]");
    const coreJs = readFileSync(join(coreDir, "pelk-core.js"), "utf8");
    const coreWasm = readFileSync(join(coreDir, "pelk-core.wasm"));
    const html = readFileSync(join(pageDir, "index.html"), "utf8");
    const problems = controlIdProblems(html, (await loadCore(coreDir)).controls());
    if (problems.length > 0)
        fail(`index.html: the controls' ids are not the core's control table:\n  ${problems.join("\n  ")}`);
    const css = compactStyle(readFileSync(join(pageDir, "pelk.css"), "utf8"));
    const script = compactScript(bundle(pageDir, "main.js"));
    const batchWorker = compactScript(readFileSync(join(pageDir, "batch-worker.js"), "utf8"));
    const icon = readFileSync(iconSource);

    // The hosted page.
    const site = join(outDir, "site");
    rmSync(site, { recursive: true, force: true });
    mkdirSync(site, { recursive: true });
    const files = {
        "index.html": replaceOnce(html, '<script type="module" src="main.js">', '<script type="module" src="pelk.js">', "index.html"),
        "pelk.css": css,
        "pelk.js": script,
        "pelk-core.js": coreJs,
        "pelk-core.wasm": coreWasm,
        "batch-worker.js": batchWorker,
        "manifest.webmanifest": manifest(),
        "icon.svg": icon,
        "icon-192.png": readFileSync(join(pageDir, "icon-192.png")),
        "icon-512.png": readFileSync(join(pageDir, "icon-512.png")),
    };
    const version = createHash("sha256");
    for (const [name, content] of Object.entries(files))
        version.update(name).update("\0").update(content).update("\0");
    let worker = readFileSync(join(pageDir, "sw.js"), "utf8");
    worker = replaceOnce(worker, 'const CacheName = "pelk-unversioned";',
        `const CacheName = "pelk-${version.digest("hex").slice(0, 16)}";`, "sw.js");
    worker = replaceOnce(worker, 'const Files = ["./", "index.html"];',
        `const Files = ${JSON.stringify(["./", ...Object.keys(files)])};`, "sw.js");
    files["sw.js"] = worker;
    for (const [name, content] of Object.entries(files))
        writeFileSync(join(site, name), content);

    // The page in one file.
    let single = replaceOnce(html, 'data-build="site"', 'data-build="single"', "index.html");
    single = replaceOnce(single, '<link rel="stylesheet" href="pelk.css">', `<style>\n${css}</style>`, "index.html");
    single = replaceOnce(single, '<link rel="manifest" href="manifest.webmanifest">\n', "", "index.html");
    single = replaceOnce(single, '<link rel="icon" href="icon.svg" type="image/svg+xml">',
        `<link rel="icon" href="data:image/svg+xml;base64,${icon.toString("base64")}" type="image/svg+xml">`, "index.html");
    single = replaceOnce(single, '<link rel="apple-touch-icon" href="icon-192.png">\n', "", "index.html");
    single = replaceOnce(single, '<script src="pelk-core.js"></script>',
        `<script id="pelk-core-wasm" type="application/octet-stream">${coreWasm.toString("base64")}</script>\n` +
        `<script id="pelk-core-js">\n${inlineScript(coreJs, "pelk-core.js")}</script>\n` +
        // The scoring worker starts from the page's own text (a worker may load no file here).
        `<script id="pelk-batch-worker" type="text/plain">\n${inlineScript(batchWorker, "batch-worker.js")}</script>`,
        "index.html");
    single = replaceOnce(single, '<script type="module" src="main.js"></script>',
        `<script type="module">\n${inlineScript(script, "the page's script")}</script>`, "index.html");
    writeFileSync(join(outDir, "pelk.html"), single);
}

if (process.argv[1] === fileURLToPath(import.meta.url))
    await main();
