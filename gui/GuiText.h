#pragma once
// The one place where 8-bit text meets QString, one pair of helpers per kind of text.
//
// Printer texts (replies, settings, language texts, object names): the configured code page
// both ways. The conversion is reversible, so bytes shown in a widget come back from it
// unchanged, also those the code page leaves undefined.
//
// File names and paths: the file system's bytes, which name files in UTF-8 as Qt takes them
// (QFile::encodeName). A byte that is not part of valid UTF-8 is shown as the lone surrogate
// U+DC00 + byte, which no valid name decodes to, so every name comes back byte for byte.
//
// Both build their QString character by character: Qt's own conversions to QString (from UCS-4,
// UTF-8 or the locale) drop a leading U+FEFF as a byte-order mark, but at the start of a
// printer text or a file name it is a character like any other and must come back.
#include "platform/CodePage.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <string>

inline void AppendToQ(QString& text, char32_t c) {
    if (QChar::requiresSurrogates(c)) {
        text += QChar(QChar::highSurrogate(c));
        text += QChar(QChar::lowSurrogate(c));
    } else {
        text += QChar(static_cast<char16_t>(c));
    }
}

inline QString CharsToQ(const std::u32string& chars) {
    QString text;
    text.reserve(static_cast<qsizetype>(chars.size()));
    for (char32_t c : chars) AppendToQ(text, c);
    return text;
}

inline QString ToQ(const std::string& bytes) { return CharsToQ(platform::DecodeBytes(bytes, platform::GuiCodePage())); }

inline std::string FromQ(const QString& text) {
    const QList<uint> chars = text.toUcs4();
    return platform::EncodeText(std::u32string(chars.begin(), chars.end()), platform::GuiCodePage());
}

inline QString FileNameToQ(const std::string& name) {
    QString out;
    out.reserve(static_cast<qsizetype>(name.size()));
    size_t at = 0;
    char32_t c = 0;
    while (at < name.size()) {
        if (platform::NextUtf8(name, at, c))
            AppendToQ(out, c);
        else
            out += QChar(static_cast<char16_t>(0xDC00 + static_cast<unsigned char>(name[at++])));
    }
    return out;
}

inline std::string FileNameFromQ(const QString& text) {
    std::string out;
    qsizetype start = 0;
    auto flush = [&](qsizetype end) {
        if (end > start) out += QFile::encodeName(text.mid(start, end - start)).toStdString();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        const bool escaped = unit >= 0xDC80 && unit <= 0xDCFF && (i == 0 || !text[i - 1].isHighSurrogate());
        if (!escaped) continue;
        flush(i);
        out += static_cast<char>(unit - 0xDC00);
        start = i + 1;
    }
    flush(text.size());
    return out;
}
