// SPDX-License-Identifier: MIT
// The page's file server in a process of its own, for serve.test.mjs, so that a server that
// dies takes no test runner with it. A request's "x-fault" header makes the file it names
// fail as it does beside a rebuild or under many connections:
//   remove   the file is removed after the server has looked it up and before it opens it;
//   exhaust  every free descriptor is taken while the server opens the file, and given back
//            once the answer has gone.
// Usage: UV_THREADPOOL_SIZE=1 node serve-child.mjs FOLDER FIFO; prints the address.
//
// "remove" is made certain, not left to timing: the one file-system thread is kept waiting
// on FIFO (an open for reading) until the file is gone, so the server's open comes after.

import { closeSync, open, openSync, unlinkSync } from "node:fs";
import { join } from "node:path";
import { createSiteServer, listen } from "../tools/serve.mjs";

const [folder, fifo] = process.argv.slice(2);
const server = createSiteServer(folder);

const fileOf = (request) => join(folder, decodeURIComponent(new URL(request.url, "http://localhost").pathname));
let releaser = null;

// Before the server's handler: what must be in place before it opens the file.
server.prependListener("request", (request, response) => {
    const fault = request.headers["x-fault"];
    if (fault === "remove") {
        open(fifo, "r", (error, fd) => {
            if (!error)
                closeSync(fd);
            closeSync(releaser);
        });
    } else if (fault === "exhaust") {
        const taken = [];
        for (;;) {
            try {
                taken.push(openSync("/dev/null", "r"));
            } catch (error) {
                if (error.code !== "EMFILE")
                    throw error;
                break;
            }
        }
        response.on("close", () => taken.forEach((fd) => closeSync(fd)));
    }
});

// After the server's handler, which has looked the file up and queued its open behind the
// waiting one: the file goes, then the wait ends.
server.on("request", (request) => {
    if (request.headers["x-fault"] === "remove") {
        unlinkSync(fileOf(request));
        releaser = openSync(fifo, "r+");
    }
});

console.log(await listen(server, 0));
