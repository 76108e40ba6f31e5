# SPDX-License-Identifier: MIT
# Sourced by the test scripts: sets compiler_cache to the CMake arguments that put ccache in
# front of the compiler, when ccache is installed, so that a second run of the tests (also
# from a fresh clone in another folder) compiles only what changed. Never used for the Debian
# package's builds, whose reproducibility the package test checks.
compiler_cache=()
if command -v ccache >/dev/null; then
    compiler_cache=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
    # Paths below the sources are hashed relative to them, and the working folder is left out,
    # so that clones in different folders share the cache.
    export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}"
    export CCACHE_NOHASHDIR=1
fi
