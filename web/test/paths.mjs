// SPDX-License-Identifier: MIT
// Where the page's tests find what they test.

import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";

export const repositoryRoot = resolve(dirname(fileURLToPath(import.meta.url)), "..", "..");
// The output of scripts/build-web.sh.
export const webBuild = resolve(process.env.PELK_WEB_BUILD ?? join(repositoryRoot, "build-web"));
// A native pelk-batch, the reference for the reports.
export const batchPath = process.env.PELK_BATCH ? resolve(process.env.PELK_BATCH) : null;
