// SPDX-License-Identifier: MIT
// The page's file server (web/tools/serve.mjs) as a rebuild, a crowd and impatient clients
// meet it: a file that cannot be read fails that one request and the server stays up, a
// download cut short closes its file, a file that changes while being sent never arrives as
// if whole, and what can be compressed is, for clients that accept it.

import assert from "node:assert/strict";
import { execFileSync, spawn } from "node:child_process";
import { randomBytes } from "node:crypto";
import { mkdirSync, mkdtempSync, readdirSync, readlinkSync, rmSync, truncateSync, writeFileSync } from "node:fs";
import { request } from "node:http";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { after, before, test } from "node:test";
import { fileURLToPath } from "node:url";
import { brotliDecompressSync, gunzipSync } from "node:zlib";

const folder = mkdtempSync(join(tmpdir(), "pelk-serve-"));
const site = join(folder, "site");
const files = {
    "index.html": Buffer.from(`<!doctype html><title>PELK</title>${"<p>results</p>".repeat(500)}\n`),
    "page.js": Buffer.from(`export const lines = ${JSON.stringify(Array(300).fill("Scaled score on PELK"))};\n`),
    "icon.png": randomBytes(5000),
};
// Larger than what the socket buffers hold, so that the server is still reading when the
// client stops.
const bigSize = 32 * 1024 * 1024;

let server;
let address;

before(async () => {
    mkdirSync(site);
    for (const [name, bytes] of Object.entries(files))
        writeFileSync(join(site, name), bytes);
    const fifo = join(folder, "wait");
    execFileSync("mkfifo", [fifo]);
    // Few descriptors, so that taking all of them is quick.
    server = spawn("prlimit", ["--nofile=256:256", process.execPath,
        join(dirname(fileURLToPath(import.meta.url)), "serve-child.mjs"), site, fifo], {
        env: { ...process.env, UV_THREADPOOL_SIZE: "1" },
        stdio: ["ignore", "pipe", "inherit"],
    });
    address = await new Promise((resolve, reject) => {
        let output = "";
        server.stdout.on("data", (chunk) => {
            output += chunk;
            if (output.includes("\n"))
                resolve(output.trim());
        });
        server.on("exit", (code, signal) => reject(new Error(`the server ended (${code ?? signal}) before it listened`)));
    });
    idleSockets = sockets();
});

after(() => {
    server?.kill();
    rmSync(folder, { recursive: true, force: true });
});

// One request on a connection of its own: its status, headers and body, or the error that
// ended it (with whatever body had come by then).
function fetchRaw(path, { method = "GET", headers = {}, onFirstData } = {}) {
    return new Promise((resolve) => {
        const chunks = [];
        const outcome = (fields) => resolve({ body: Buffer.concat(chunks), ...fields });
        const client = request(new URL(path, address), { method, headers, agent: false }, (response) => {
            response.on("data", (chunk) => {
                chunks.push(chunk);
                if (chunks.length === 1)
                    onFirstData?.(client, response);
            });
            response.on("end", () => outcome({ status: response.statusCode, headers: response.headers, complete: true }));
            const failed = (error) => outcome({ status: response.statusCode, headers: response.headers, error });
            response.on("error", failed);
            response.on("aborted", () => failed(new Error("aborted")));
        });
        client.on("error", (error) => outcome({ error }));
        client.end();
    });
}

async function expectServing() {
    assert.equal(server.exitCode, null, "the server is still running");
    const answer = await fetchRaw("/index.html");
    assert.equal(answer.status, 200);
    assert.deepEqual(answer.body, files["index.html"]);
}

// Where the server's descriptors lead.
function serverDescriptors() {
    const folder = `/proc/${server.pid}/fd`;
    return readdirSync(folder).flatMap((fd) => {
        try {
            return [readlinkSync(join(folder, fd))];
        } catch {
            return [];  // closed meanwhile
        }
    });
}

const descriptorsOn = (file) => serverDescriptors().filter((target) => target.startsWith(file));

const sockets = () => serverDescriptors().filter((target) => target.startsWith("socket:")).length;
// The listening socket and the standard streams, before any request.
let idleSockets;

// No file of the site open and no connection left: nothing that the server is still closing
// can hand a descriptor back while a test takes all of them.
const idle = () => descriptorsOn(site).length === 0 && sockets() === idleSockets;

// Waits, for a generous minute at most, until the condition holds.
async function eventually(condition) {
    for (const start = Date.now(); Date.now() - start < 60_000;) {
        if (condition())
            return true;
        await new Promise((resolve) => setTimeout(resolve, 50));
    }
    return condition();
}

test("a file that cannot be opened fails its own request; the server answers the next one", async () => {
    const cases = [
        // Removed between the server's look-up and its open, as a rebuild beside it does.
        { fault: "remove", status: 404 },
        // No descriptor left: try again later.
        { fault: "exhaust", status: 503, retryAfter: "1" },
    ];
    for (const { fault, status, retryAfter } of cases) {
        const name = `${fault}.js`;
        writeFileSync(join(site, name), files["page.js"]);
        assert.ok(await eventually(idle), "the server has closed what earlier requests opened");
        const answer = await fetchRaw(`/${name}`, { headers: { "x-fault": fault } });
        assert.equal(answer.error, undefined, `${fault}: an answer, not a dropped connection`);
        assert.equal(answer.status, status, fault);
        assert.equal(answer.headers["retry-after"], retryAfter, fault);
        await expectServing();
    }
});

test("a download cut short closes the server's file", async () => {
    const big = join(site, "big.bin");
    writeFileSync(big, randomBytes(bigSize));
    const answer = await fetchRaw("/big.bin", { onFirstData: (client) => client.destroy() });
    assert.ok(answer.body.length < bigSize, "the download was cut short");
    assert.ok(await eventually(() => descriptorsOn(big).length === 0), "no descriptor of the server stays on the file");
    await expectServing();
    rmSync(big);
});

test("a file cut short while it is sent compressed reaches the client as a failed download", async () => {
    const big = join(site, "big.wasm");
    writeFileSync(big, randomBytes(bigSize));
    const answer = await fetchRaw("/big.wasm", {
        headers: { "Accept-Encoding": "gzip" },
        // The server is still reading (the socket buffers hold far less); the rest goes.
        onFirstData: () => truncateSync(big, 0),
    });
    assert.equal(answer.status, 200);
    assert.equal(answer.headers["content-encoding"], "gzip");
    assert.ok(answer.error, "the download fails rather than ending as if complete");
    await expectServing();
    rmSync(big);
});

test("compressed where the client accepts it: Brotli first, then gzip; PNG and refusing clients as they are", async () => {
    const cases = [
        { name: "index.html", accept: "gzip, deflate, br", encoding: "br" },
        { name: "page.js", accept: "gzip", encoding: "gzip" },
        { name: "page.js", accept: "br;q=0, gzip;q=0.5", encoding: "gzip" },
        { name: "page.js", accept: "*", encoding: "br" },
        { name: "page.js", accept: "br;q=0, gzip;q=0", encoding: null },
        { name: "page.js", accept: undefined, encoding: null },
        { name: "page.js", accept: "identity", encoding: null },
        { name: "icon.png", accept: "gzip, br", encoding: null },
    ];
    const decode = { br: brotliDecompressSync, gzip: gunzipSync };
    for (const { name, accept, encoding } of cases) {
        const what = `${name} for Accept-Encoding ${accept}`;
        const headers = accept === undefined ? {} : { "Accept-Encoding": accept };
        const answer = await fetchRaw(`/${name}`, { headers });
        assert.equal(answer.status, 200, what);
        assert.equal(answer.headers["content-encoding"], encoding ?? undefined, what);
        assert.deepEqual(encoding ? decode[encoding](answer.body) : answer.body, files[name], what);
        if (encoding) {
            assert.ok(answer.body.length < files[name].length, `${what}: smaller`);
            assert.equal(answer.headers["content-length"], undefined, what);
        } else {
            assert.equal(answer.headers["content-length"], String(files[name].length), what);
        }
        if (name !== "icon.png")
            assert.equal(answer.headers.vary, "Accept-Encoding", what);
        const head = await fetchRaw(`/${name}`, { method: "HEAD", headers });
        assert.deepEqual([head.status, head.headers["content-encoding"], head.body.length], [200, encoding ?? undefined, 0], `HEAD ${what}`);
    }
});
