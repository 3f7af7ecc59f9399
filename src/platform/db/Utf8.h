#pragma once
#include <QChar>

namespace db {

// What the encoder does at a surrogate without its pair, which UTF-8 cannot
// carry unchanged: stop (the caller then takes another way), or write its
// three bytes as it writes any other unit.
enum class LoneSurrogate { Stop, Write };

// Writes the UTF-8 of the UTF-16 units [p, end) at `out`, which has room for
// three bytes a unit; each ASCII unit through `ascii(out, unit)`, which
// returns the end of what it wrote. Returns the end of what was written, or
// null where it stopped.
template <LoneSurrogate lone, typename Ascii>
inline char* WriteUtf8(const char16_t* p, const char16_t* const end, char* out, Ascii&& ascii) {
    while (p < end) {
        const char16_t u = *p++;
        if (u < 0x80) {
            out = ascii(out, u);
        } else if (u < 0x800) {
            *out++ = char(0xC0 | (u >> 6));
            *out++ = char(0x80 | (u & 0x3F));
        } else if (QChar::isHighSurrogate(u) && p < end && QChar::isLowSurrogate(*p)) {
            const char32_t c = QChar::surrogateToUcs4(u, *p++);
            *out++ = char(0xF0 | (c >> 18));
            *out++ = char(0x80 | ((c >> 12) & 0x3F));
            *out++ = char(0x80 | ((c >> 6) & 0x3F));
            *out++ = char(0x80 | (c & 0x3F));
        } else if (lone == LoneSurrogate::Stop && QChar::isSurrogate(u)) {
            return nullptr;
        } else {
            *out++ = char(0xE0 | (u >> 12));
            *out++ = char(0x80 | ((u >> 6) & 0x3F));
            *out++ = char(0x80 | (u & 0x3F));
        }
    }
    return out;
}

// The same with each ASCII unit written as it is.
template <LoneSurrogate lone>
inline char* WriteUtf8(const char16_t* p, const char16_t* const end, char* out) {
    return WriteUtf8<lone>(p, end, out, [](char* o, char16_t u) {
        *o++ = char(u);
        return o;
    });
}

}  // namespace db
