#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
# pelk-batch's CSV output read back by Python's csv module, a reader that shares nothing with
# ours: cells that hold a line break of any kind, quotes, a comma or blanks at either end,
# written by Python into an input's header and row, come back from the output exactly, with
# one record per row.
#
#   csv-read-back.py PELK_BATCH

import csv
import io
import subprocess
import sys

CELLS = [
    "CR\ralone",  # a line end to most readers unless it is quoted
    "LF\nalone",
    "CR LF\r\nhere",
    'a "quoted" word',
    '"',
    "a, comma",
    " leading blank",
    "trailing blank ",
    "",
]


def main():
    header = CELLS + ["raw", "nart"]
    row = CELLS + ["25", "20"]
    written = io.StringIO(newline="")
    writer = csv.writer(written, lineterminator="\r\n")
    writer.writerows([header, row])
    run = subprocess.run([sys.argv[1]], input=written.getvalue().encode(), capture_output=True, check=False)
    if run.returncode != 0:
        sys.exit(f"pelk-batch failed ({run.returncode}): {run.stderr.decode(errors='replace')}")
    records = list(csv.reader(io.StringIO(run.stdout.decode(), newline=""), strict=True))
    failures = []
    if len(records) != 2:
        failures.append(f"{len(records)} records instead of 2: {records!r}")
    for name, sent, record in zip(["header", "row"], [header, row], records):
        if record[:len(sent)] != sent:
            failures.append(f"{name}: sent {sent!r}, read back {record[:len(sent)]!r}")
        if len(record) != len(records[0]):
            failures.append(f"{name}: {len(record)} cells, the header has {len(records[0])}")
    if failures:
        sys.exit("\n".join(failures) + f"\noutput: {run.stdout!r}")


if __name__ == "__main__":
    main()
