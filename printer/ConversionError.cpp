/*
 * Parses integer text that may have leading blanks, a sign, and a "$" or "0x" hexadecimal prefix.
 * It then either throws a ConversionError or returns a fallback value.
 */
#include "printer/ConversionError.h"

#include <cctype>
#include <climits>
#include <optional>

namespace {
std::optional<int> ParseInt(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    int base = 10;
    if (i < text.size() && text[i] == '$') { base = 16; ++i; }
    else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) { base = 16; i += 2; }
    // A sign or prefix with no digits after it, as in "-" or "0x", fails, and so does empty text.
    if (i >= text.size()) return std::nullopt;
    long long value = 0;
    for (; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        int d;
        if (std::isdigit(c)) d = c - '0';
        else if (base == 16 && std::isxdigit(c)) d = std::tolower(c) - 'a' + 10;
        else return std::nullopt;
        value = value * base + d;
        // INT_MAX + 1 is let through here so that "-2147483648" can become INT_MIN; "2147483648"
        // is then refused once the sign has been applied.
        if (value > static_cast<long long>(INT_MAX) + 1) return std::nullopt;
    }
    if (negative) value = -value;
    if (value > INT_MAX || value < INT_MIN) return std::nullopt;
    return static_cast<int>(value);
}
}  // namespace

int StrToInt(const std::string& text) {
    auto v = ParseInt(text);
    if (!v) throw ConversionError("'" + text + "' is not a valid integer value");
    return *v;
}

int StrToIntDef(const std::string& text, int fallback) {
    auto v = ParseInt(text);
    return v ? *v : fallback;
}
