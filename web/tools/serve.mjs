// SPDX-License-Identifier: MIT
// A static file server for the hosted page, on the loopback address only: it serves the
// files of one folder (GET and HEAD), nothing outside it, no folder listings.
// Usage: node serve.mjs FOLDER [PORT]   (PORT 0 or taken: the system picks a free one)

import { realpathSync, statSync } from "node:fs";
import { open } from "node:fs/promises";
import { createServer } from "node:http";
import { extname, join, sep } from "node:path";
import { Transform, pipeline } from "node:stream";
import { fileURLToPath } from "node:url";
import { constants as zlib, createBrotliCompress, createGzip } from "node:zlib";

const contentTypes = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".css": "text/css; charset=utf-8",
    ".wasm": "application/wasm",
    ".webmanifest": "application/manifest+json",
    ".svg": "image/svg+xml",
    ".png": "image/png",
    ".txt": "text/plain; charset=utf-8",
};
// PNG is compressed already.
const compressible = new Set([".html", ".js", ".css", ".wasm", ".webmanifest", ".svg", ".txt"]);

// The file a request names, or null when it names none inside the folder.
function fileFor(root, url) {
    let path;
    try {
        path = decodeURIComponent(new URL(url, "http://localhost").pathname);
    } catch {
        return null;
    }
    if (path.includes("\0") || path.split("/").some((part) => part === ".."))
        return null;
    let file = join(root, path);
    try {
        if (statSync(file).isDirectory())
            file = join(file, "index.html");
        // A link may not lead out of the folder.
        const real = realpathSync(file);
        if (!real.startsWith(root + sep) || !statSync(real).isFile())
            return null;
        return real;
    } catch {
        return null;
    }
}

// The content coding to answer with: Brotli, else gzip, where the request's Accept-Encoding
// accepts it (a q of 0 refuses); null for the file as it is.
export function chosenEncoding(acceptEncoding) {
    const weights = new Map();
    for (const part of (acceptEncoding ?? "").split(",")) {
        const [name, ...parameters] = part.trim().toLowerCase().split(";");
        if (!name)
            continue;
        let weight = 1;
        for (const parameter of parameters) {
            const match = /^\s*q\s*=\s*([0-9.]+)\s*$/.exec(parameter);
            if (match)
                weight = Number(match[1]);
        }
        weights.set(name, weight);
    }
    const accepted = (name) => (weights.get(name) ?? weights.get("*") ?? 0) > 0;
    return ["br", "gzip"].find(accepted) ?? null;
}

function compressor(encoding, size) {
    if (encoding === "br") {
        // A middle quality: the page's core is compressed on every request, on a small machine.
        return createBrotliCompress({
            params: { [zlib.BROTLI_PARAM_QUALITY]: 5, [zlib.BROTLI_PARAM_SIZE_HINT]: size },
        });
    }
    return createGzip();
}

// Passes the file's bytes on, and fails the response when there are more or fewer of them
// than the file had when it was opened: a file rewritten while being sent must not reach the
// client as a whole (with compression no Content-Length would tell it).
function exactly(size) {
    let count = 0;
    return new Transform({
        transform(chunk, encoding, done) {
            count += chunk.length;
            done(count > size ? new Error("the file grew while it was being sent") : null, chunk);
        },
        flush(done) {
            done(count < size ? new Error("the file shrank while it was being sent") : null);
        },
    });
}

function plainAnswer(response, status, text, headers = {}) {
    response.writeHead(status, { "Content-Type": "text/plain; charset=utf-8", ...headers }).end(`${text}\n`);
}

// A file that cannot be opened: gone since it was looked up (a rebuild beside the server),
// too many open files (try again), anything else a server error. The server goes on.
function openFailure(response, error) {
    if (["ENOENT", "ENOTDIR", "ELOOP"].includes(error.code))
        plainAnswer(response, 404, "Not found");
    else if (["EMFILE", "ENFILE", "EAGAIN", "ENOMEM"].includes(error.code))
        plainAnswer(response, 503, "Service unavailable", { "Retry-After": "1" });
    else
        plainAnswer(response, 500, "Internal server error");
}

async function serveFile(file, request, response, onError) {
    // The file is opened once and everything (its size, its bytes) read through that one
    // descriptor, so a file replaced meanwhile is served whole or not at all.
    let handle;
    let status;
    try {
        handle = await open(file, "r");
        status = await handle.stat();
    } catch (error) {
        await handle?.close().catch(() => {});
        if (error.code !== "ENOENT")
            onError(error, file);
        openFailure(response, error);
        return;
    }
    if (!status.isFile()) {
        await handle.close();
        plainAnswer(response, 404, "Not found");
        return;
    }
    const size = status.size;
    const extension = extname(file);
    const encoding = compressible.has(extension) ? chosenEncoding(request.headers["accept-encoding"]) : null;
    response.writeHead(200, {
        "Content-Type": contentTypes[extension] ?? "application/octet-stream",
        ...(encoding ? { "Content-Encoding": encoding } : { "Content-Length": size }),
        ...(compressible.has(extension) ? { Vary: "Accept-Encoding" } : {}),
        // The service worker keeps the page offline; the server always gives the newest.
        "Cache-Control": "no-cache",
        "X-Content-Type-Options": "nosniff",
    });
    if (request.method === "HEAD") {
        await handle.close();
        response.end();
        return;
    }
    // pipeline destroys every stream when one fails or the client goes away, so the file is
    // closed and a response cut short is never ended as if complete.
    const stages = [handle.createReadStream(), exactly(size), ...(encoding ? [compressor(encoding, size)] : []), response];
    pipeline(stages, (error) => {
        if (error && error.code !== "ERR_STREAM_PREMATURE_CLOSE")
            onError(error, file);
    });
}

// onError(error, file) hears of every failure to read a file (the answer has gone out).
export function createSiteServer(folder, { onError = () => {} } = {}) {
    const root = realpathSync(folder);
    return createServer((request, response) => {
        if (request.method !== "GET" && request.method !== "HEAD") {
            response.writeHead(405, { Allow: "GET, HEAD" }).end();
            return;
        }
        const file = fileFor(root, request.url);
        if (!file) {
            plainAnswer(response, 404, "Not found");
            return;
        }
        serveFile(file, request, response, onError).catch((error) => {
            onError(error, file);
            if (response.headersSent)
                response.destroy();
            else
                plainAnswer(response, 500, "Internal server error");
        });
    });
}

// Listens on 127.0.0.1; resolves with the server and its address.
export function listen(server, port) {
    return new Promise((resolve, reject) => {
        const tryPort = (wanted) => {
            server.once("error", (error) => {
                if (error.code === "EADDRINUSE" && wanted !== 0)
                    tryPort(0);
                else
                    reject(error);
            });
            server.listen(wanted, "127.0.0.1", () => {
                server.removeAllListeners("error");
                resolve(`http://127.0.0.1:${server.address().port}/`);
            });
        };
        tryPort(port);
    });
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
    const [folder, port = "8000"] = process.argv.slice(2);
    if (!folder) {
        console.error("usage: node serve.mjs FOLDER [PORT]");
        process.exit(2);
    }
    const onError = (error, file) => console.error(`${file}: ${error.message}`);
    const address = await listen(createSiteServer(folder, { onError }), Number(port));
    console.log(`The calculator is at ${address} (Ctrl+C stops the server)`);
}
