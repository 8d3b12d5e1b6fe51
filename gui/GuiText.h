#pragma once
// The one place where 8-bit text meets QString: the configured code page both ways.
#include "platform/CodePage.h"

#include <QString>
#include <string>

inline QString ToQ(const std::string& bytes) {
    return QString::fromStdString(platform::ToUtf8(bytes, platform::GuiCodePage()));
}

inline std::string FromQ(const QString& text) {
    return platform::FromUtf8(text.toStdString(), platform::GuiCodePage());
}
