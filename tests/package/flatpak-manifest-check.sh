#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Flatpak manifest written out in docs/releasing.md is one flatpak-builder reads: no
# syntax error, no property it does not know (which it only warns about), and the tool that
# writes the man pages is built before the program whose configure step needs it. The
# runtime and the sources cannot be fetched here, so nothing is built.
#
#   flatpak-manifest-check.sh RELEASING_MD
set -uo pipefail

document="${1:?usage: flatpak-manifest-check.sh RELEASING_MD}"
fail() { printf '[flatpak] FAIL: %s\n' "$*" >&2; exit 1; }
command -v flatpak-builder >/dev/null ||
    fail "flatpak-builder is not installed (scripts/install-dependencies.sh --tests)"

work="$(mktemp -d "${TMPDIR:-/tmp}/pelk-flatpak.XXXXXX")"
trap 'rm -rf "$work"' EXIT
manifest="$work/org.pelkcalculator.Pelk.yml"
# The first yaml block after the Flatpak heading.
awk '/^## .*Flatpak/ { section = 1 } section && /^```yaml$/ { inside = 1; next }
     inside && /^```/ { exit } inside' "$document" >"$manifest"
[[ -s $manifest ]] || fail "no \`\`\`yaml block under a Flatpak heading in $document"

# flatpak-builder makes its state folder in the working folder even for --show-manifest: it
# runs in the temporary folder, with a home of its own, so that nothing is left behind.
(cd "$work" && HOME="$work" flatpak-builder --show-manifest "$manifest") \
    >"$work/manifest.json" 2>"$work/warnings" ||
    { cat "$work/warnings" >&2; fail "flatpak-builder cannot read the manifest"; }
[[ ! -s $work/warnings ]] || { cat "$work/warnings" >&2; fail "flatpak-builder warns about the manifest"; }

python3 - "$work/manifest.json" <<'PYTHON' || fail "the manifest's modules are not as the build needs them"
import json, sys
manifest = json.load(open(sys.argv[1]))
names = [module.get("name") for module in manifest.get("modules", [])]
problems = []
if "pelk" not in names:
    problems.append("no module pelk")
elif "scdoc" not in names[:names.index("pelk")]:
    problems.append("no module scdoc before pelk (configure needs scdoc for the man pages)")
for path in ("/include", "/lib/pkgconfig"):
    if path not in manifest.get("cleanup", []):
        problems.append("cleanup lacks " + path)
for problem in problems:
    print(problem, file=sys.stderr)
sys.exit(1 if problems else 0)
PYTHON
printf '[flatpak] passed: flatpak-builder reads the manifest of %s without a warning\n' "$(basename "$document")"
