# SPDX-License-Identifier: MIT
# copy_sources SOURCE_DIR DESTINATION: the files the repository tracks, as the working tree
# holds them now (edits not yet committed included, a tracked file deleted in the tree left
# out), and nothing else: no build folder, whatever its name, no file left lying about. A test
# then builds in its own copy, the same whatever else is in the developer's folder, and leaves
# that folder as it is. Sources that are not a repository's top level (an unpacked release)
# are copied whole but for their build folders. Sourced by the tests that build from the
# sources; returns non-zero when the copy failed.
copy_sources() {
    local source_dir="$1" destination="$2" top
    mkdir -p "$destination" || return
    top="$(git -C "$source_dir" rev-parse --show-toplevel 2>/dev/null)"
    if [[ -n $top && $top -ef $source_dir ]]; then
        # --no-recursion: a tracked entry that is a folder (a submodule) brings nothing of
        # what lies inside it.
        (
            set -o pipefail
            cd "$source_dir" && git ls-files -z --cached |
                while IFS= read -r -d '' file; do [[ -e $file || -L $file ]] && printf '%s\0' "$file"; done |
                tar --null --no-recursion -T - -cf - | tar -C "$destination" -xf -
        )
    else
        (
            set -o pipefail
            cd "$source_dir" &&
                tar --exclude='./build*' --exclude='./obj-*' --exclude=./.git -cf - . | tar -C "$destination" -xf -
        )
    fi
}
