// SPDX-License-Identifier: MIT
// The fast methods of the decimal-text writer: machine words only, no allocation. The
// shortest digits come from one product of the significand with a power of ten rounded up
// to 126 bits; wherever that power's excess could change a decision, the exact method
// decides instead.
#include "core/arithmetic/DecimalText.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <string>

#include "core/arithmetic/DecimalTextInternals.h"

namespace {

#include "core/arithmetic/DecimalTextTables.inc"

using namespace arithmetic_detail;
using namespace decimal_text_detail;

std::uint64_t LowWord(Word128 a) { return a.Low; }
std::uint64_t LowWord(std::uint64_t a) { return a; }
void Narrow(Word128 from, Word128& to) { to = from; }
void Narrow(Word128 from, std::uint64_t& to) { to = from.Low; }

std::uint64_t DivideBy10(std::uint64_t a) { return a / 10; }
Word128 DivideBy10(Word128 a)
{
    std::uint32_t remainder = 0;
    return DivideSmall(a, 10, remainder);
}
template <typename Unsigned>
Unsigned Times10(Unsigned a)
{
    return (a << 3) + (a << 1);
}

// 10^0 to 10^19.
constexpr auto SmallPowersOfTen = [] {
    std::array<std::uint64_t, 20> powers{};
    std::uint64_t power = 1;
    for (std::uint64_t& entry : powers) {
        entry = power;
        power *= 10;  // wraps after the last entry, unused
    }
    return powers;
}();

constexpr char DigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Writes the four digits of a value below 10^4 at out.
void WriteFourDigits(std::uint32_t value, char* out)
{
    std::memcpy(out, DigitPairs + 2 * (value / 100), 2);
    std::memcpy(out + 2, DigitPairs + 2 * (value % 100), 2);
}

// Writes the last length digits of value (leading zeros included) at out: eight at a time
// with 32-bit arithmetic, then pairs.
void WriteDigits(std::uint64_t value, char* out, int length)
{
    char* p = out + length;
    for (; p - out >= 8; value /= 100000000u) {
        const auto eight = static_cast<std::uint32_t>(value % 100000000u);
        p -= 8;
        WriteFourDigits(eight / 10000, p);
        WriteFourDigits(eight % 10000, p + 4);
    }
    auto rest = static_cast<std::uint32_t>(value);
    for (; p - out >= 2; rest /= 100) {
        p -= 2;
        std::memcpy(p, DigitPairs + 2 * (rest % 100), 2);
    }
    if (p > out)
        *--p = static_cast<char>('0' + rest % 10);
}

// Number of decimal digits of a value (1 for zero).
int DecimalLength(std::uint64_t value)
{
    const int bits = 64 - LeadingZeros(value | 1);
    const int guess = (bits * 1233) >> 12;  // floor(bits * log10(2)), or one more
    return guess + (value < SmallPowersOfTen[guess] ? 0 : 1);
}

// The decimal digits of a value without leading zeros ("0" for zero) at out; returns their
// count (at most 39).
int WriteDecimal(std::uint64_t value, char* out)
{
    const int length = DecimalLength(value);
    WriteDigits(value, out, length);
    return length;
}

int WriteDecimal(Word128 value, char* out)
{
    if (value.High == 0)
        return WriteDecimal(value.Low, out);
    // Nine digits at a time from the end, until the rest fits in a word (and is not zero,
    // as the value was 2^64 or more).
    char chunks[27];
    char* const end = chunks + sizeof chunks;
    char* p = end;
    while (value.High != 0) {
        std::uint32_t chunk = 0;
        value = DivideSmall(value, 1000000000u, chunk);
        for (int i = 0; i < 9; ++i, chunk /= 10)
            *--p = static_cast<char>('0' + chunk % 10);
    }
    const int count = WriteDecimal(value.Low, out);
    std::memcpy(out + count, p, static_cast<std::size_t>(end - p));
    return count + static_cast<int>(end - p);
}

// 10^e straight from the table (e within its range).
PowerOfTen TablePowerOfTen(int e)
{
    const std::uint64_t* words = PowersOfTen[e - PowerOfTenFirst];
    return {words[0], words[1], FloorLog2Pow10(e) - 125, e >= 0 && e <= ExactPowerOfTenLast};
}

// 4 * significand * power (the significand and power below 2^64 and 2^126: exact).
Word192 FourTimesProduct(std::uint64_t significand, const PowerOfTen& power)
{
    std::uint64_t lowHigh = 0, lowLow = 0, highHigh = 0, highLow = 0;
    Multiply(significand, power.Low, lowHigh, lowLow);
    Multiply(significand, power.High, highHigh, highLow);
    const std::uint64_t middle = lowHigh + highLow;
    const std::uint64_t high = highHigh + (middle < lowHigh ? 1u : 0u);
    return {lowLow << 2, (middle << 2) | (lowLow >> 62), (high << 2) | (middle >> 62)};
}

// Whether scaled * 2^q * 10^-k is an integer (scaled > 0).
bool IsInteger(Word128 scaled, int q, int k)
{
    if (q - k + TrailingZeros(scaled) < 0)
        return false;
    // For k > 0, 5^k must divide scaled (below 2^66: at most 28 divisions).
    for (int i = 0; i < k; ++i) {
        std::uint32_t remainder = 0;
        scaled = DivideSmall(scaled, 5, remainder);
        if (remainder != 0)
            return false;
    }
    return true;
}

// Whether x, whose fraction lies within the power's excess of an integer, is that integer
// (exactly the computed one, as the excess only adds); false when that is in doubt.
bool IsComputedInteger(std::uint64_t fractionHigh, std::uint64_t fractionLow, bool exactPower, Word128 scaled, int q,
                       int k, bool& inexact)
{
    if (exactPower) {
        inexact = (fractionHigh | fractionLow) != 0;
        return true;
    }
    inexact = false;
    return IsInteger(scaled, q, k);
}

// The number x = product / 2^fractionBits rounded to odd: its integer part, with the last
// bit set when x is no integer. The product is scaled * 10^-k * 2^q computed with the power
// rounded up, so x lies above the exact value by less than 2^ErrorBits units of its last
// place (scaled times the power's excess): a fraction of that many units or more is the
// exact value's too. Below that, an exact power leaves nothing to doubt and an exact
// integer is recognized as one; anything else is left to the exact method (false).
template <int ErrorBits, typename Unsigned>
inline bool RoundToOdd(const Word192& product, int fractionBits, bool exactPower, Word128 scaled, int q, int k,
                       Unsigned& result)
{
    const int shift = fractionBits - 64;  // 58..61
    const Word128 integer{product.High >> shift, (product.Middle >> shift) | (product.High << (64 - shift))};
    const std::uint64_t fractionHigh = product.Middle & ((std::uint64_t{1} << shift) - 1);
    bool certain = false;
    if constexpr (ErrorBits >= 64)
        certain = (fractionHigh >> (ErrorBits - 64)) != 0;
    else
        certain = fractionHigh != 0 || (product.Low >> ErrorBits) != 0;
    bool inexact = true;
    if (!certain && !IsComputedInteger(fractionHigh, product.Low, exactPower, scaled, q, k, inexact))
        return false;
    Narrow(Word128{integer.High, integer.Low | (inexact ? 1u : 0u)}, result);
    return true;
}

// The shortest decimal digits * 10^exponent in the rounding interval of c * 2^q, the
// nearest of them when several are as short (ties to even). In quarter units of 10^k, the
// value is 4c and its interval runs from 4c - 2 (4c - 1 when the gap below is half) to
// 4c + 2, its ends included when c is even. 10^k is chosen so that the interval is between
// one and ten units wide: the shortest digits are then one of the two multiples of ten
// around the value, when exactly one of them lies inside, or else the integer inside that
// is nearest to it. Unsigned holds 4 * 10c (uint64 for doubles, Word128 for extended
// values); 4c + 2 stays below 2^ErrorBits / MaximumExcess (2^ErrorBits for the table's own
// entries, whose excess is below one unit). False when the exact method must decide.
template <int ErrorBits, typename Unsigned>
bool ShortestDecimal(std::uint64_t c, int q, bool lowerGapIsHalf, int k, const PowerOfTen& power,
                     Unsigned& digits, int& exponent)
{
    const int fractionBits = -(q + power.BinaryExponent);
    const Word128 g{power.High, power.Low};
    const Word128 twiceG = g << 1;
    const Word192 center = FourTimesProduct(c, power);
    const Word192 lower = center - (lowerGapIsHalf ? g : twiceG);
    const Word192 upper = center + twiceG;
    const Word128 scaled{c >> 62, c << 2};
    Unsigned vb{}, vbl{}, vbr{};
    if (!RoundToOdd<ErrorBits>(center, fractionBits, power.Exact, scaled, q, k, vb) ||
        !RoundToOdd<ErrorBits>(lower, fractionBits, power.Exact, scaled - (lowerGapIsHalf ? 1u : 2u), q, k, vbl) ||
        !RoundToOdd<ErrorBits>(upper, fractionBits, power.Exact, scaled + std::uint64_t{2}, q, k, vbr))
        return false;

    const std::uint64_t excluded = c & 1;  // an odd significand loses ties: ends excluded
    const Unsigned s = vb >> 2;
    const Unsigned tens = DivideBy10(s);
    const Unsigned down = Times10(tens);
    const bool downInside = vbl + excluded <= (down << 2);
    const bool upInside = ((down + std::uint64_t{10}) << 2) + excluded <= vbr;
    if (downInside != upInside) {
        digits = downInside ? tens : tens + std::uint64_t{1};
        exponent = k + 1;
        return true;
    }
    const bool sInside = vbl + excluded <= (s << 2);
    const bool nextInside = ((s + std::uint64_t{1}) << 2) + excluded <= vbr;
    exponent = k;
    if (sInside != nextInside) {
        digits = sInside ? s : s + std::uint64_t{1};
        return true;
    }
    const Unsigned middle = (s << 2) + std::uint64_t{2};
    const bool nearerDown = vb < middle || (vb == middle && (LowWord(s) & 1) == 0);
    digits = nearerDown ? s : s + std::uint64_t{1};
    return true;
}

// Removes the trailing decimal zeros of a nonzero value; returns how many.
int RemoveTrailingZeros(std::uint64_t& value)
{
    int removed = 0;
    for (; value % 100000000u == 0; value /= 100000000u)
        removed += 8;
    if (value % 10000u == 0) {
        value /= 10000u;
        removed += 4;
    }
    if (value % 100u == 0) {
        value /= 100u;
        removed += 2;
    }
    if (value % 10u == 0) {
        value /= 10u;
        removed += 1;
    }
    return removed;
}

// The digits of a nonzero value without its trailing zeros at digits; returns their count
// and adds the zeros removed to removed.
int SignificantDigits(std::uint64_t value, char* digits, int& removed)
{
    removed += RemoveTrailingZeros(value);
    const int length = DecimalLength(value);
    WriteDigits(value, digits, length);
    return length;
}

int SignificantDigits(Word128 value, char* digits, int& removed)
{
    if (value.High == 0)
        return SignificantDigits(value.Low, digits, removed);
    // Up to 2^70 here: value = high * 10^16 + low, where 10^16 = 2^16 * 5^16.
    constexpr std::uint64_t FiveToSixteen = 152587890625u;
    const std::uint64_t high = (value >> 16).Low / FiveToSixteen;
    const int highLength = DecimalLength(high);
    WriteDigits(high, digits, highLength);
    WriteDigits(value.Low - high * 10000000000000000u, digits + highLength, 16);
    int count = highLength + 16;
    for (; digits[count - 1] == '0'; --count)
        ++removed;
    return count;
}

// The shortest text of a finite nonzero value from its shortest digits (count of them, no
// trailing zero, in a buffer of at least 48 characters) and point (value = 0.digits *
// 10^point), composed in a buffer with room for whole blocks of digits and zeros.
char* WriteText(bool negative, const BinaryValue& value, const char* digits, int count, int point, char* buffer)
{
    char text[96];
    char* out = text;
    if (negative)
        *out++ = '-';
    const int exponent = point - 1;
    const int magnitude = exponent < 0 ? -exponent : exponent;
    const int scientificLength = count + (count > 1 ? 1 : 0) + 2 + (magnitude < 100 ? 2 : magnitude < 1000 ? 3 : 4);
    bool done = false;
    if (point > count) {
        // As many characters whatever the digits: the nearest integer is the closest text.
        // Below 2^64 (exponent 0 or less) the value is that integer: no other integer lies
        // in its rounding interval. Above, it is an integer, of point digits or one fewer,
        // below 2^100 where it can be the shorter text.
        if (value.Exponent <= 0) {
            if (point <= scientificLength) {
                std::memcpy(out, digits, 24);
                std::memset(out + count, '0', 32);
                out += point;
                done = true;
            }
        } else if (point <= scientificLength + 1 &&
                   value.Exponent <= 64 + LeadingZeros(value.Significand)) {
            char integer[40];
            const int length = WriteDecimal(Word128{0, value.Significand} << value.Exponent, integer);
            if (length <= scientificLength) {
                std::memcpy(out, integer, 32);
                out += length;
                done = true;
            }
        }
    } else if (point <= 0) {
        if (2 - point + count <= scientificLength) {
            *out++ = '0';
            *out++ = '.';
            std::memset(out, '0', 32);
            out += -point;
            std::memcpy(out, digits, 24);
            out += count;
            done = true;
        }
    } else {
        std::memcpy(out, digits, 24);
        out += point;
        if (point < count) {
            *out++ = '.';
            std::memcpy(out, digits + point, 24);
            out += count - point;
        }
        done = true;
    }
    if (!done) {
        *out++ = digits[0];
        if (count > 1) {
            *out++ = '.';
            std::memcpy(out, digits + 1, 24);
            out += count - 1;
        }
        *out++ = 'e';
        *out++ = exponent < 0 ? '-' : '+';
        if (magnitude < 10)
            *out++ = '0';
        out += WriteDecimal(static_cast<std::uint64_t>(magnitude), out);
    }
    std::memcpy(buffer, text, ShortestTextCapacity);
    return buffer + (out - text);
}

template <typename Unsigned>
char* WriteFromDecimal(bool negative, const BinaryValue& value, Unsigned decimal, int exponent, char* out)
{
    char digits[48];
    int removed = 0;
    const int count = SignificantDigits(decimal, digits, removed);
    return WriteText(negative, value, digits, count, exponent + removed + count, out);
}

char* WriteFromExact(bool negative, const BinaryValue& value, char* out)
{
    std::string digits;
    int point = 0;
    ShortestDigitsExact(value, digits, point);
    char padded[48];
    std::memcpy(padded, digits.data(), digits.size());
    return WriteText(negative, value, padded, static_cast<int>(digits.size()), point, out);
}

// The text of a value that is no finite nonzero number, or null for one that is.
char* WriteSpecial(bool negative, bool finite, bool nan, bool zero, char* out)
{
    if (finite && !zero)
        return nullptr;
    if (negative)
        *out++ = '-';
    const char* text = !finite ? (nan ? "nan" : "inf") : "0";
    const std::size_t length = std::strlen(text);
    std::memcpy(out, text, length);
    return out + length;
}

int DecimalExponent(const BinaryValue& value)
{
    return value.LowerGapIsHalf ? FloorLog10ThreeQuartersPow2(value.Exponent) : FloorLog10Pow2(value.Exponent);
}


// significand * 2^exponent * 10^decimals rounded to an integer, ties away from zero, where
// it stays below 2^128 (false otherwise).
bool ScaledRounded(std::uint64_t significand, int exponent, int decimals, Word128& result)
{
    Word128 product;
    Multiply(significand, SmallPowersOfTen[decimals], product.High, product.Low);
    if (exponent >= 0) {
        if (exponent >= 128 || (exponent > 0 && !((product >> (128 - exponent)) == Word128{})))
            return false;
        result = product << exponent;
        return true;
    }
    const int shift = -exponent;
    if (shift > 128) {
        result = Word128{};  // below half
    } else if (shift == 128) {
        result = Word128{0, product.High >> 63};
    } else {
        result = product >> shift;
        if (TestBit(product, shift - 1))
            result = result + std::uint64_t{1};  // half or more: away from zero
    }
    return true;
}

// The digits of a double by the product method: its table's entries exceed the powers by
// less than one unit, and 4c + 2 < 2^55.
bool DecimalOfDouble(const BinaryValue& binary, std::uint64_t& digits, int& exponent)
{
    const int k = DecimalExponent(binary);
    return ShortestDecimal<55>(binary.Significand, binary.Exponent, binary.LowerGapIsHalf, k, TablePowerOfTen(-k),
                               digits, exponent);
}

// Those of an extended value: 4c + 2 < 2^66 and the power's excess below 8 units.
bool DecimalOfExtended(const BinaryValue& binary, Word128& digits, int& exponent)
{
    static_assert(MaximumExcess <= 8);
    const int k = DecimalExponent(binary);
    return ShortestDecimal<69>(binary.Significand, binary.Exponent, binary.LowerGapIsHalf, k, PowerOfTenUpward(-k),
                               digits, exponent);
}

}  // namespace

namespace decimal_text_detail {

PowerOfTen PowerOfTenUpward(int e)
{
    if (e >= PowerOfTenFirst && e <= PowerOfTenLast)
        return TablePowerOfTen(e);
    // 10^e = 10^(step * i) * 10^rest with rest in the table's range.
    const int offset = e - PowerOfTenFirst;
    const int step = CoarsePowerOfTenStep;
    const int i = offset >= 0 ? offset / step : -((-offset + step - 1) / step);  // rounded down
    const int rest = e - i * step;
    const std::uint64_t* coarse = CoarsePowersOfTen[i - CoarsePowerOfTenFirst];
    const PowerOfTen fine = TablePowerOfTen(rest);
    // The 252-bit product of the two significands (each rounded up), rounded up to 126 bits.
    std::uint64_t p[4] = {};
    std::uint64_t high = 0, low = 0;
    Multiply(coarse[1], fine.Low, high, low);
    p[0] = low;
    p[1] = high;
    Multiply(coarse[1], fine.High, high, low);
    p[1] += low;
    p[2] = high + (p[1] < low ? 1u : 0u);
    Multiply(coarse[0], fine.Low, high, low);
    p[1] += low;
    std::uint64_t carry = p[1] < low ? 1u : 0u;
    p[2] += carry;
    p[3] = p[2] < carry ? 1u : 0u;
    p[2] += high;
    p[3] += p[2] < high ? 1u : 0u;
    Multiply(coarse[0], fine.High, high, low);
    p[2] += low;
    p[3] += high + (p[2] < low ? 1u : 0u);
    const int shift = (p[3] >> 59) != 0 ? 126 : 125;  // the product is below 2^252
    const int up = 128 - shift;                        // the top bits of p[1] go below p[2]
    PowerOfTen power;
    power.High = (p[3] << up) | (p[2] >> (64 - up));
    power.Low = (p[2] << up) | (p[1] >> (64 - up));
    const bool sticky = (p[1] << up) != 0 || p[0] != 0;
    if (sticky) {
        power.Low += 1;
        power.High += power.Low == 0 ? 1u : 0u;
    }
    power.BinaryExponent = FloorLog2Pow10(i * step) - 125 + fine.BinaryExponent + shift;
    power.Exact = false;
    return power;
}

bool ProductMethodDecides(double value)
{
    const Decoded decoded = Decode(value);
    std::uint64_t digits = 0;
    int exponent = 0;
    return !decoded.Finite || decoded.Zero || DecimalOfDouble(decoded.Binary, digits, exponent);
}

bool ProductMethodDecides(ExtendedBits value)
{
    const Decoded decoded = Decode(value);
    Word128 digits;
    int exponent = 0;
    return !decoded.Finite || decoded.Zero || DecimalOfExtended(decoded.Binary, digits, exponent);
}

}  // namespace decimal_text_detail

char* WriteShortestText(double value, char* buffer)
{
    // A whole number of magnitude 1 to 99,999 (a scaled score): its own digits are the
    // shortest text, as no shorter decimal lies within half a unit of it and fixed notation
    // is no longer than scientific below 10^5.
    const std::uint64_t raw = BitCast<std::uint64_t>(value);
    const unsigned biased = static_cast<unsigned>(raw >> 52) & 0x7FFu;
    if (biased - 1023 < 17) {  // 1 <= |value| < 2^17
        const std::uint64_t significand = (raw & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
        const unsigned fractionBits = 1075 - biased;
        const std::uint64_t whole = significand >> fractionBits;
        if ((significand << (64 - fractionBits)) == 0 && whole < 100000) {
            char* out = buffer;
            if (raw >> 63)
                *out++ = '-';
            return out + WriteDecimal(whole, out);
        }
    }
    const Decoded decoded = Decode(value);
    if (char* end = WriteSpecial(decoded.Negative, decoded.Finite, decoded.Nan, decoded.Zero, buffer))
        return end;
    std::uint64_t digits = 0;
    int exponent = 0;
    if (DecimalOfDouble(decoded.Binary, digits, exponent))
        return WriteFromDecimal(decoded.Negative, decoded.Binary, digits, exponent, buffer);
    return WriteFromExact(decoded.Negative, decoded.Binary, buffer);
}

char* WriteShortestText(ExtendedBits value, char* buffer)
{
    const Decoded decoded = Decode(value);
    if (char* end = WriteSpecial(decoded.Negative, decoded.Finite, decoded.Nan, decoded.Zero, buffer))
        return end;
    Word128 digits;
    int exponent = 0;
    if (DecimalOfExtended(decoded.Binary, digits, exponent))
        return WriteFromDecimal(decoded.Negative, decoded.Binary, digits, exponent, buffer);
    return WriteFromExact(decoded.Negative, decoded.Binary, buffer);
}

std::string ShortestText(double value)
{
    char buffer[ShortestTextCapacity];
    return std::string(buffer, WriteShortestText(value, buffer));
}

std::string ShortestText(ExtendedBits value)
{
    char buffer[ShortestTextCapacity];
    return std::string(buffer, WriteShortestText(value, buffer));
}

std::string FixedDigits(ExtendedBits value, int decimals, const std::string& decimalSeparator)
{
    if (decimals < 0)
        decimals = 0;
    const int biased = value.SignExponent & 0x7FFF;
    const int exponent = (biased == 0 ? 1 : biased) - 16383 - 63;
    Word128 rounded;
    if (decimals >= 20 ||
        !ScaledRounded(value.Significand, exponent, decimals, rounded))
        return decimal_text_detail::FixedDigitsExact(value, decimals, decimalSeparator);
    char digits[40];
    const int length = WriteDecimal(rounded, digits);
    const int integerLength = length > decimals ? length - decimals : 0;
    std::string text;
    text.reserve(static_cast<std::size_t>(integerLength + 1 + decimals) + decimalSeparator.size());
    if (integerLength == 0)
        text += '0';
    text.append(digits, static_cast<std::size_t>(integerLength));
    if (decimals > 0) {
        text += decimalSeparator;
        text.append(static_cast<std::size_t>(decimals - (length - integerLength)), '0');
        text.append(digits + integerLength, static_cast<std::size_t>(length - integerLength));
    }
    return text;
}
