#pragma once
// Number conversions that fail the way the class library's StrToInt does: they throw one
// ConversionError, which the GUI's central catcher shows and which ends that handler.
#include <stdexcept>
#include <string>

class ConversionError : public std::runtime_error {
public:
    explicit ConversionError(const std::string& message) : std::runtime_error(message) {}
};

// Decimal (optionally "$" or "0x" hexadecimal) integer with optional sign and leading blanks.
// Throws ConversionError("'<text>' is not a valid integer value") otherwise.
int StrToInt(const std::string& text);
// As StrToInt, but returns fallback instead of throwing.
int StrToIntDef(const std::string& text, int fallback);
