#pragma once
// The one place where 8-bit text meets QString: the configured code page both ways. The
// conversion is reversible, so bytes shown in a widget come back from it unchanged, also
// those the code page leaves undefined.
#include "platform/CodePage.h"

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
