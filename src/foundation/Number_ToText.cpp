/*
 * Turns a double into text in two stages. Number_ToText answers NaN, the infinities and the zeros
 * itself, has std::to_chars write the rest in scientific form, and reduces that to bare digits and
 * a power of ten. Number_FormatDigits then lays the digits out with a point, padding zeros or an
 * exponent. It writes through BoundedWriter, so one piece that does not fit turns the whole result
 * into null.
 */
#include "foundation/Number_ToText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>

namespace {

// Writes a text piece by piece, keeping the buffer's last byte for the
// terminating zero; any piece that does not fit spoils the whole text.
class BoundedWriter {
public:
    // The size must be at least 1, since the last byte is set aside here; Number_FormatDigits
    // rejects smaller buffers first.
    BoundedWriter(char* buffer, size_t size) : m_p(buffer), m_last(buffer + size - 1) {}

    void Put(std::string_view text)
    {
        // Once a piece has failed, later and shorter ones are refused too, so no text with a gap
        // can pass for a whole one.
        if (!m_fits || size_t(m_last - m_p) < text.size()) {
            m_fits = false;
            return;
        }
        std::memcpy(m_p, text.data(), text.size());
        m_p += text.size();
    }
    void Put(char c) { Put(std::string_view(&c, 1)); }
    void Repeat(char c, long long count)
    {
        if (!m_fits || count > m_last - m_p) {
            m_fits = false;
            return;
        }
        std::memset(m_p, c, size_t(count));
        m_p += count;
    }
    char* Finish()
    {
        if (!m_fits) return nullptr;
        *m_p = '\0';
        return m_p;
    }

private:
    char* m_p;
    char* m_last;
    bool m_fits = true;
};

char* WriteWord(char* buffer, const char* word)
{
    size_t length = std::strlen(word);
    std::memcpy(buffer, word, length + 1);
    return buffer + length;
}

}  // namespace

char* Number_ToText(char* buffer, const double* value, int digits, size_t size)
{
    if (digits < 0) digits = 0;
    // The 10 spare bytes cover "-Infinity", 9 characters and its zero, which is why WriteWord can
    // copy without a bounds check.
    if (size < size_t(digits) + 10) return nullptr;

    uint64_t bits;
    std::memcpy(&bits, value, sizeof(bits));
    bool negative = (bits >> 63) != 0;
    unsigned exponentField = unsigned(bits >> 52) & 0x7FF;
    uint64_t mantissa = bits & ((uint64_t(1) << 52) - 1);
    if (exponentField == 0x7FF) {
        if (mantissa != 0) return WriteWord(buffer, "NaN");
        return WriteWord(buffer, negative ? "-Infinity" : "Infinity");
    }
    if (exponentField == 0 && mantissa == 0) return WriteWord(buffer, negative ? "-0" : "0");

    // The scientific form d.ddde±x holds the digits and the point's place.
    // Shortest form needs at most 17 digits and a 5-character exponent.
    constexpr size_t kLocalSize = 64;
    char local[kLocalSize];
    std::unique_ptr<char[]> large;
    // Beyond the digits come a point and at most 5 exponent characters, so 16 extra is ample; 48
    // digits still use the local array, 49 go to the heap.
    size_t scientificSize = size_t(digits) + 16;
    char* scientific = local;
    if (scientificSize > kLocalSize) {
        large = std::make_unique<char[]>(scientificSize);
        scientific = large.get();
    } else {
        scientificSize = kLocalSize;
    }
    double magnitude = std::fabs(*value);
    // In scientific format the precision counts the digits after the point, hence digits - 1.
    std::to_chars_result converted =
        digits == 0 ? std::to_chars(scientific, scientific + scientificSize, magnitude,
                                    std::chars_format::scientific)
                    : std::to_chars(scientific, scientific + scientificSize, magnitude,
                                    std::chars_format::scientific, digits - 1);
    if (converted.ec != std::errc()) return nullptr;

    char* exponentMark = std::find(scientific, converted.ptr, 'e');
    const char* exponentText = exponentMark + 1;
    // std::from_chars accepts a minus sign but not a plus.
    if (*exponentText == '+') ++exponentText;
    int exponent = 0;
    std::from_chars(exponentText, converted.ptr, exponent);

    // Drop the point in place, then the trailing zeros of a fixed digit count.
    size_t count = 0;
    for (char* p = scientific; p != exponentMark; ++p)
        if (*p != '.') scientific[count++] = *p;
    while (count > 1 && scientific[count - 1] == '0') --count;

    // d.ddd x 10^e equals 0.dddd x 10^(e+1), hence the added 1. For 1500 the text "1.5e+03" gives
    // digits "15" and decpt 4, laid out as "15" and two zeros.
    return Number_FormatDigits(buffer, std::string_view(scientific, count), exponent + 1, negative,
                               size);
}

char* Number_FormatDigits(char* buffer, std::string_view digits, int decpt, bool negative,
                          size_t size)
{
    long long k = (long long)digits.size();
    if (k == 0 || size < size_t(k) + 6) return nullptr;

    BoundedWriter out(buffer, size);
    if (negative) out.Put('-');
    // At the small end, 1e-6 has decpt -5 and is written 0.000001, while 1e-7 has decpt -6 and
    // becomes 1e-7.
    if (decpt <= -6 || decpt > k + 20) {
        out.Put(digits[0]);
        if (k > 1) {
            out.Put('.');
            out.Put(digits.substr(1));
        }
        out.Put('e');
        // Widened first, so that subtracting 1 cannot overflow at the lowest int.
        long long exponent = (long long)decpt - 1;
        out.Put(exponent < 0 ? '-' : '+');
        char exponentDigits[24];
        std::to_chars_result written =
            std::to_chars(exponentDigits, exponentDigits + sizeof(exponentDigits),
                          exponent < 0 ? -exponent : exponent);
        out.Put(std::string_view(exponentDigits, size_t(written.ptr - exponentDigits)));
    } else if (decpt >= 1) {
        // The point falls inside the digits: "125" with decpt 1 gives 1.25.
        if (decpt < k) {
            out.Put(digits.substr(0, size_t(decpt)));
            out.Put('.');
            out.Put(digits.substr(size_t(decpt)));
        } else {
            out.Put(digits);
            out.Repeat('0', decpt - k);
        }
    } else {
        out.Put("0.");
        out.Repeat('0', -(long long)decpt);
        out.Put(digits);
    }
    return out.Finish();
}
