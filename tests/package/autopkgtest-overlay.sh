#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The package's autopkgtest (debian/tests) on the built packages, with autopkgtest's null
# runner inside a throwaway copy of this machine: a private mount namespace whose root is an
# overlay of the machine's own root, all writes going to memory. autopkgtest installs the
# packages there as it would on a test machine (its apt source and pin, dpkg, the package
# marks); when the run ends, however it ends, the namespace and all it wrote are gone, so
# nothing is installed or changed on the machine. The namespace has no network: the test
# dependencies must be installed already (scripts/install-dependencies.sh --tests), and
# nothing is downloaded. A copy made from Debian's archive (autopkgtest-virt-unshare with
# an mmdebstrap root) would prove the same for many minutes more each run.
#
#   autopkgtest-overlay.sh CHANGES LOG_FOLDER
#
# Needs root (namespaces and overlayfs); exits 77 without it. LOG_FOLDER receives
# autopkgtest's output folder (summary, logs) and must not exist yet.
set -uo pipefail

usage="usage: autopkgtest-overlay.sh CHANGES LOG_FOLDER"
changes="$(realpath "${1:?$usage}")"
log_folder="$(realpath -m "${2:?$usage}")"
say() { printf '[autopkgtest] %s\n' "$*" >&2; }

[[ $(id -u) -eq 0 ]] || { say "not run: it needs root for a private root file system"; exit 77; }
for tool in autopkgtest unshare chroot dpkg-checkbuilddeps dpkg-source; do
    command -v "$tool" >/dev/null || { say "$tool is not installed (scripts/install-dependencies.sh --tests)"; exit 2; }
done
[[ -f $changes && $changes == *.changes ]] || { say "no .changes file $changes"; exit 2; }
[[ ! -e $log_folder ]] || { say "$log_folder exists already"; exit 2; }
packages="$(dirname "$changes")"

# What the tests need must be on the machine already, since nothing can be fetched: the
# package's own dependencies and those debian/tests/control names.
work="$(mktemp -d "${TMPDIR:-/tmp}/pelk-autopkgtest.XXXXXX")"
trap 'rm -rf "$work"' EXIT
dsc="$(sed -n 's/^ [0-9a-f]\{64\} [0-9]* \(.*\.dsc\)$/\1/p' "$changes" | head -n 1)"
[[ -n $dsc ]] || { say "$changes names no source package"; exit 2; }
dpkg-source --no-check -x "$packages/$dsc" "$work/source" >/dev/null || { say "dpkg-source -x $dsc failed"; exit 2; }
needed=()
for deb in "$packages"/*.deb; do
    [[ $(dpkg-deb -f "$deb" Package) == *-dbgsym ]] && continue
    needed+=("$(dpkg-deb -f "$deb" Depends)")
done
while IFS= read -r line; do
    needed+=("$line")
done < <(awk '/^Depends:/ { sub(/^Depends:[[:space:]]*/, ""); gsub(/@,?[[:space:]]*/, ""); if ($0 != "") print }' \
             "$work/source/debian/tests/control")
unmet="$(IFS=,; dpkg-checkbuilddeps -d "${needed[*]}" /dev/null 2>&1)" ||
    { say "what the package and its tests need is not installed: ${unmet#*: }"; exit 2; }
rm -rf "$work/source"

mkdir -p "$work/layer" "$work/root" "$log_folder"
# --kill-child: the namespace's processes end with this script, even when it is interrupted.
unshare --mount --net --fork --kill-child -- bash -euo pipefail -c '
    work="$1" packages="$2" log_folder="$3" changes="$4"
    root="$work/root"
    mount --make-rprivate /
    mount -t tmpfs -o mode=0755 pelk-testbed "$work/layer"
    mkdir "$work/layer/upper" "$work/layer/work"
    mount -t overlay pelk-testbed -o "lowerdir=/,upperdir=$work/layer/upper,workdir=$work/layer/work" "$root"
    mount --rbind /dev "$root/dev"
    mount --rbind /sys "$root/sys"
    mount -t proc proc "$root/proc"
    mount -t tmpfs -o mode=1777 pelk-testbed-tmp "$root/tmp"
    mkdir "$root/tmp/packages" "$root/tmp/log"
    mount --bind "$packages" "$root/tmp/packages"
    mount -o remount,bind,ro "$root/tmp/packages"
    mount --bind "$log_folder" "$root/tmp/log"
    # No apt source inside: apt resolves from the lists the machine has, and the update
    # autopkgtest runs when it is done has nothing to fetch.
    rm -f "$root/etc/apt/sources.list" "$root"/etc/apt/sources.list.d/*
    exec chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
        autopkgtest --output-dir /tmp/log/output "/tmp/packages/$(basename "$changes")" -- null
' autopkgtest-overlay "$work" "$packages" "$log_folder" "$changes"
