// SPDX-License-Identifier: MIT
#pragma once

// The x87's own 80-bit arithmetic behind the interface of Extended: the oracle the integer
// arithmetic is tested against, where the compiler's long double is that very type (x86-64
// Linux). It trusts the processor's control word, so it is for tests and benchmarks only.

#include <cstdint>
#include <cstring>

#include "core/arithmetic/Extended.h"

#if (defined(__x86_64__) || defined(_M_X64)) && !defined(_WIN32) && defined(__LDBL_MANT_DIG__) && \
    __LDBL_MANT_DIG__ == 64
#define PELK_HAVE_X87 1

class X87Extended {
public:
    X87Extended() = default;
    X87Extended(double value) : value(value) {}
    X87Extended(int value) : value(value) {}
    X87Extended(std::int64_t value) : value(static_cast<long double>(value)) {}

    static X87Extended FromBits(ExtendedBits bits)
    {
        X87Extended result;
        std::memcpy(&result.value, &bits.Significand, 8);
        std::memcpy(reinterpret_cast<char*>(&result.value) + 8, &bits.SignExponent, 2);
        return result;
    }
    ExtendedBits Bits() const
    {
        ExtendedBits bits;
        std::memcpy(&bits.Significand, &value, 8);
        std::memcpy(&bits.SignExponent, reinterpret_cast<const char*>(&value) + 8, 2);
        return bits;
    }
    static X87Extended FromNative(long double value)
    {
        X87Extended result;
        result.value = value;
        return result;
    }
    long double Native() const { return value; }

    explicit operator double() const { return static_cast<double>(value); }

    friend X87Extended operator+(X87Extended a, X87Extended b) { return FromNative(a.value + b.value); }
    friend X87Extended operator-(X87Extended a, X87Extended b) { return FromNative(a.value - b.value); }
    friend X87Extended operator*(X87Extended a, X87Extended b) { return FromNative(a.value * b.value); }
    friend X87Extended operator/(X87Extended a, X87Extended b) { return FromNative(a.value / b.value); }
    friend X87Extended operator-(X87Extended a) { return FromNative(-a.value); }
    friend bool operator==(X87Extended a, X87Extended b) { return a.value == b.value; }
    friend bool operator<(X87Extended a, X87Extended b) { return a.value < b.value; }
    friend bool operator<=(X87Extended a, X87Extended b) { return a.value <= b.value; }

private:
    long double value = 0.0L;
};

// The extended value as the x87 holds it.
inline long double ToLongDouble(ExtendedBits bits) { return X87Extended::FromBits(bits).Native(); }
#else
#define PELK_HAVE_X87 0
#endif
