#pragma once
// Trimming as the class library does it: blanks and control characters (every byte up to and
// including the blank) come off the ends; other bytes are kept as they are.
#include <string>

inline bool IsBlankOrControl(char c) { return static_cast<unsigned char>(c) <= ' '; }

inline std::string TrimRightText(std::string text) {
    while (!text.empty() && IsBlankOrControl(text.back())) text.pop_back();
    return text;
}

inline std::string TrimText(const std::string& text) {
    size_t first = 0;
    while (first < text.size() && IsBlankOrControl(text[first])) ++first;
    return TrimRightText(text.substr(first));
}
