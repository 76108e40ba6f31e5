# SPDX-License-Identifier: MIT
# The native build with Clang in place of GCC.
set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
