# SPDX-License-Identifier: MIT
# WebAssembly with Debian's emscripten; the programs run under node with direct access
# to the host's files.
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)
# The core reports file errors as exceptions, which emscripten does not catch by default.
set(CMAKE_CXX_FLAGS_INIT "-fexceptions")
# Synchronous instantiation: this emscripten would otherwise fetch() the .wasm file, which
# node 18 and later offer but cannot do for a file path.
set(CMAKE_EXE_LINKER_FLAGS_INIT
    "-fexceptions -sNODERAWFS=1 -sEXIT_RUNTIME=1 -sALLOW_MEMORY_GROWTH=1 -sWASM_ASYNC_COMPILATION=0")
