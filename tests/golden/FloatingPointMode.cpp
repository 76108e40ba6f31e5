// SPDX-License-Identifier: MIT
// A library preloaded into a program under test (LD_PRELOAD) that leaves the floating-point
// environment in the mode PELK_FLOATING_POINT_MODE names before main() runs, as a plug-in or
// a host may leave it: the x87's precision or rounding control, SSE's rounding mode, its
// flush-to-zero or denormals-are-zero flag, or all at once. The program's digits must not
// change. It reads the mode back and stops the program when it did not take.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

std::uint16_t ReadX87Control()
{
    std::uint16_t control;
    __asm__ volatile("fnstcw %0" : "=m"(control));
    return control;
}

void WriteX87Control(std::uint16_t control) { __asm__ volatile("fldcw %0" : : "m"(control)); }

std::uint32_t ReadMxcsr()
{
    std::uint32_t status;
    __asm__ volatile("stmxcsr %0" : "=m"(status));
    return status;
}

void WriteMxcsr(std::uint32_t status) { __asm__ volatile("ldmxcsr %0" : : "m"(status)); }

constexpr std::uint16_t X87Precision = 0x0300, X87Rounding = 0x0C00;
constexpr std::uint32_t SseRounding = 0x6000, FlushToZero = 0x8000, DenormalsAreZero = 0x0040;

struct Mode {
    const char* name;
    std::uint16_t x87Clear, x87Set;
    std::uint32_t sseClear, sseSet;
};

const Mode Modes[] = {
    {"x87-precision-24", X87Precision, 0x0000, 0, 0},
    {"x87-precision-53", X87Precision, 0x0200, 0, 0},
    {"x87-round-down", X87Rounding, 0x0400, 0, 0},
    {"x87-round-up", X87Rounding, 0x0800, 0, 0},
    {"x87-round-to-zero", X87Rounding, 0x0C00, 0, 0},
    {"sse-round-down", 0, 0, SseRounding, 0x2000},
    {"sse-round-up", 0, 0, SseRounding, 0x4000},
    {"sse-round-to-zero", 0, 0, SseRounding, 0x6000},
    {"sse-flush-to-zero", 0, 0, FlushToZero, FlushToZero},
    {"sse-denormals-are-zero", 0, 0, DenormalsAreZero, DenormalsAreZero},
    {"all", X87Precision | X87Rounding, 0x0200 | 0x0800, SseRounding | FlushToZero | DenormalsAreZero,
     0x6000 | FlushToZero | DenormalsAreZero},
};

__attribute__((constructor)) void SetFloatingPointMode()
{
    const char* name = std::getenv("PELK_FLOATING_POINT_MODE");
    if (!name)
        return;
    for (const Mode& mode : Modes) {
        if (std::strcmp(mode.name, name) != 0)
            continue;
        const std::uint16_t x87 = static_cast<std::uint16_t>((ReadX87Control() & ~mode.x87Clear) | mode.x87Set);
        const std::uint32_t sse = (ReadMxcsr() & ~mode.sseClear) | mode.sseSet;
        WriteX87Control(x87);
        WriteMxcsr(sse);
        if (ReadX87Control() != x87 || ReadMxcsr() != sse) {
            std::fprintf(stderr, "floating-point mode %s did not take\n", name);
            std::abort();
        }
        return;
    }
    std::fprintf(stderr, "unknown floating-point mode %s\n", name);
    std::abort();
}

}  // namespace
