#pragma once
// 8-bit code page conversion (glibc iconv). The logic keeps bytes; only the GUI edge
// converts, with one configured code page.
#include <string>

namespace platform {

// The configured 8-bit code page of the GUI edge (iconv name); default "CP1252".
std::string GuiCodePage();
void SetGuiCodePage(const std::string& iconvName);

// Bytes in the code page to UTF-8; bytes the code page does not define become U+FFFD.
std::string ToUtf8(const std::string& bytes, const std::string& codePage);
// UTF-8 to the code page; characters it cannot hold become '?'.
std::string FromUtf8(const std::string& utf8, const std::string& codePage);

}  // namespace platform
