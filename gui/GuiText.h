#pragma once
// The one place where 8-bit text meets QString, one pair of helpers per kind of text.
//
// Printer texts (replies, settings, language texts, object names): the configured code page
// both ways. The conversion is reversible, so bytes shown in a widget come back from it
// unchanged, also those the code page leaves undefined.
//
// File names and paths: the file system's bytes, which name files in UTF-8 as Qt takes them
// (QFile::decodeName/encodeName). A byte that is not part of valid UTF-8 is shown as the lone
// surrogate U+DC00 + byte, which no valid name decodes to, so every name comes back byte for
// byte.
#include "platform/CodePage.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <string>

inline QString ToQ(const std::string& bytes) {
    const std::u32string chars = platform::DecodeBytes(bytes, platform::GuiCodePage());
    return QString::fromUcs4(chars.data(), static_cast<qsizetype>(chars.size()));
}

inline std::string FromQ(const QString& text) {
    const QList<uint> chars = text.toUcs4();
    return platform::EncodeText(std::u32string(chars.begin(), chars.end()), platform::GuiCodePage());
}

inline QString FileNameToQ(const std::string& name) {
    QString out;
    size_t at = 0;
    while (at < name.size()) {
        const size_t start = at;
        char32_t c = 0;
        while (at < name.size() && platform::NextUtf8(name, at, c)) {
        }
        if (at > start)
            out += QFile::decodeName(QByteArray(name.data() + start, static_cast<qsizetype>(at - start)));
        if (at < name.size()) out += QChar(static_cast<char16_t>(0xDC00 + static_cast<unsigned char>(name[at++])));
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
