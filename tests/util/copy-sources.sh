# SPDX-License-Identifier: MIT
# copy_sources SOURCE_DIR DESTINATION: the sources as a fresh clone has them, with what is not
# committed yet and without build folders, so that a test can build in its own copy and leave
# the developer's folders as they are. Sourced by the tests that build from the sources.
copy_sources() {
    local source_dir="$1" destination="$2"
    mkdir -p "$destination"
    if git -C "$source_dir" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
        (cd "$source_dir" && git ls-files -z --cached --others --exclude-standard |
            while IFS= read -r -d '' file; do [[ -e $file || -L $file ]] && printf '%s\0' "$file"; done |
            tar --null -T - -cf -) | tar -C "$destination" -xf -
    else
        (cd "$source_dir" && tar --exclude='./build*' --exclude='./obj-*' --exclude=./.git -cf - .) |
            tar -C "$destination" -xf -
    fi
}
