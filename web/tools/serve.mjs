// SPDX-License-Identifier: MIT
// A static file server for the hosted page, on the loopback address only: it serves the
// files of one folder (GET and HEAD), nothing outside it, no folder listings.
// Usage: node serve.mjs FOLDER [PORT]   (PORT 0 or taken: the system picks a free one)

import { createReadStream, realpathSync, statSync } from "node:fs";
import { createServer } from "node:http";
import { extname, join, sep } from "node:path";
import { fileURLToPath } from "node:url";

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

export function createSiteServer(folder) {
    const root = realpathSync(folder);
    return createServer((request, response) => {
        if (request.method !== "GET" && request.method !== "HEAD") {
            response.writeHead(405, { Allow: "GET, HEAD" }).end();
            return;
        }
        const file = fileFor(root, request.url);
        if (!file) {
            response.writeHead(404, { "Content-Type": "text/plain; charset=utf-8" }).end("Not found\n");
            return;
        }
        response.writeHead(200, {
            "Content-Type": contentTypes[extname(file)] ?? "application/octet-stream",
            "Content-Length": statSync(file).size,
            // The service worker keeps the page offline; the server always gives the newest.
            "Cache-Control": "no-cache",
            "X-Content-Type-Options": "nosniff",
        });
        if (request.method === "HEAD")
            response.end();
        else
            createReadStream(file).pipe(response);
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
    const address = await listen(createSiteServer(folder), Number(port));
    console.log(`The calculator is at ${address} (Ctrl+C stops the server)`);
}
