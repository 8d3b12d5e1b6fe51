#include "platform/CodePage.h"

#include <cerrno>
#include <iconv.h>
#include <mutex>

namespace platform {

namespace {
std::mutex g_mutex;
std::string g_codePage = "CP1252";

// Converts with iconv, replacing what does not convert and carrying on.
std::string Convert(const std::string& in, const char* to, const char* from, const std::string& replacement) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return in;
    std::string out;
    char buf[1024];
    char* src = const_cast<char*>(in.data());
    size_t left = in.size();
    while (left > 0) {
        char* dst = buf;
        size_t room = sizeof buf;
        size_t r = iconv(cd, &src, &left, &dst, &room);
        out.append(buf, dst - buf);
        if (r == static_cast<size_t>(-1)) {
            if (errno == E2BIG) continue;
            // Invalid or incomplete input: replace one byte (or one UTF-8 sequence) and go on.
            size_t skip = 1;
            if (std::string(from) == "UTF-8" && left > 0) {
                unsigned char c = static_cast<unsigned char>(*src);
                skip = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
            }
            // Some converters (CP949) consume a bad sequence whole before they report it.
            if (skip > left) skip = left;
            out += replacement;
            src += skip;
            left -= skip;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    iconv_close(cd);
    return out;
}
}  // namespace

std::string GuiCodePage() { std::lock_guard<std::mutex> l(g_mutex); return g_codePage; }
void SetGuiCodePage(const std::string& iconvName) { std::lock_guard<std::mutex> l(g_mutex); g_codePage = iconvName; }

std::string ToUtf8(const std::string& bytes, const std::string& codePage) {
    return Convert(bytes, "UTF-8", codePage.c_str(), "\xEF\xBF\xBD");
}

std::string FromUtf8(const std::string& utf8, const std::string& codePage) {
    return Convert(utf8, codePage.c_str(), "UTF-8", "?");
}

}  // namespace platform
