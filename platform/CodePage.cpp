#include "platform/CodePage.h"

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <iconv.h>
#include <langinfo.h>
#include <map>
#include <optional>
#include <memory>
#include <mutex>
#include <unordered_map>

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

// ---- reversible conversion ----

constexpr char32_t kStandInBase = 0xEF00;
constexpr size_t kLongestSequence = 4;
const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);

bool IsStandIn(char32_t c) { return c >= kStandInBase && c <= kStandInBase + 0xFF; }

// One code page in both directions, one character at a time, with what it has learnt kept.
class Reversible {
public:
    explicit Reversible(const std::string& codePage)
        : toChars_(iconv_open("UTF-32LE", codePage.c_str())), toBytes_(iconv_open(codePage.c_str(), "UTF-32LE")) {
        if (!Usable()) return;
        for (int b = 0; b < 256; ++b) {
            const std::string byte(1, static_cast<char>(b));
            single_[b] = Check(byte, Decode(byte));
        }
    }
    ~Reversible() {
        if (toChars_ != kNoConverter) iconv_close(toChars_);
        if (toBytes_ != kNoConverter) iconv_close(toBytes_);
    }
    Reversible(const Reversible&) = delete;
    Reversible& operator=(const Reversible&) = delete;

    std::u32string ToChars(const std::string& bytes) {
        std::u32string out;
        out.reserve(bytes.size());
        if (!Usable()) {
            for (unsigned char b : bytes) out += static_cast<char32_t>(b);
            return out;
        }
        size_t at = 0;
        while (at < bytes.size()) {
            const unsigned char lead = static_cast<unsigned char>(bytes[at]);
            Step step = single_[lead];
            size_t length = 1;
            if (step.kind == Kind::Incomplete) step = Sequence(bytes, at, length);
            if (step.kind == Kind::Char) {
                out += step.ch;
            } else if (step.kind == Kind::Other) {
                // A sequence the code page would write back differently: its bytes as they are.
                for (size_t i = 0; i < length; ++i) out += StandIn(static_cast<unsigned char>(bytes[at + i]));
            } else {
                length = 1;
                out += StandIn(lead);
            }
            at += length;
        }
        return out;
    }

    std::string ToBytes(const std::u32string& text) {
        std::string out;
        out.reserve(text.size());
        for (char32_t c : text) {
            if (c < 0x80) {
                out += static_cast<char>(c);
            } else if (IsStandIn(c)) {
                out += static_cast<char>(c - kStandInBase);
            } else if (const std::string* bytes = Encoded(c)) {
                out += *bytes;
            } else if (c <= 0x9F) {
                out += static_cast<char>(c);   // an undefined byte shown as its C1 character
            } else {
                out += '?';
            }
        }
        return out;
    }

    // The bytes of a character that the code page holds: iconv converts it without a
    // substitute, and the bytes read back as one character of the code page (not a stand-in).
    // They may read back as the code page's own form of it (CP932 writes the wave dash as
    // the bytes of its fullwidth tilde). A letter the code page holds only as a base letter and
    // combining marks (CP1258 writes Vietnamese letters so, iconv decomposes them) counts when
    // each piece is a character of the code page and the pieces read together give the letter
    // back. Null for a character it lacks.
    const std::string* Held(char32_t c) {
        if (c < 0x80) {
            ascii_ = std::string(1, static_cast<char>(c));
            return &ascii_;
        }
        if (!Usable() || IsStandIn(c)) return nullptr;
        const std::string* bytes = Encoded(c);
        if (!bytes) return nullptr;
        const std::u32string back = ToChars(*bytes);
        if (back.size() == 1) return !IsStandIn(back[0]) && (back[0] > 0x9F || back[0] == c) ? bytes : nullptr;
        for (char32_t piece : back)
            if (IsStandIn(piece) || (piece >= 0x80 && piece <= 0x9F)) return nullptr;
        const Step whole = Decode(*bytes);
        return whole.kind == Kind::Char && whole.ch == c ? bytes : nullptr;
    }

private:
    enum class Kind : uint8_t { Char, Incomplete, Invalid, Other };
    struct Step {
        Kind kind = Kind::Invalid;
        char32_t ch = 0;
    };

    bool Usable() const { return toChars_ != kNoConverter && toBytes_ != kNoConverter; }

    // What iconv makes of exactly these bytes: one character, an unfinished sequence, or
    // nothing usable (several characters count as nothing usable).
    Step Decode(const std::string& bytes) {
        iconv(toChars_, nullptr, nullptr, nullptr, nullptr);
        char* in = const_cast<char*>(bytes.data());
        size_t inLeft = bytes.size();
        char buf[16];
        char* out = buf;
        size_t outLeft = sizeof buf;
        if (iconv(toChars_, &in, &inLeft, &out, &outLeft) == static_cast<size_t>(-1))
            return {errno == EINVAL ? Kind::Incomplete : Kind::Invalid, 0};
        // Converters that wait for a combining mark give the character on the flush.
        iconv(toChars_, nullptr, nullptr, &out, &outLeft);
        if (inLeft != 0 || out - buf != 4) return {Kind::Invalid, 0};
        const auto* u = reinterpret_cast<const unsigned char*>(buf);
        return {Kind::Char, static_cast<char32_t>(u[0] | u[1] << 8 | u[2] << 16 | uint32_t(u[3]) << 24)};
    }

    // A decoded character counts only when it writes back as the same bytes and is no stand-in.
    Step Check(const std::string& bytes, Step step) {
        if (step.kind != Kind::Char) return step;
        const std::string* back = Encoded(step.ch);
        if (IsStandIn(step.ch) || !back || *back != bytes) return {Kind::Other, 0};
        return step;
    }

    // A sequence that starts with an unfinished byte; `length` is set to the bytes it takes.
    Step Sequence(const std::string& bytes, size_t at, size_t& length) {
        length = 1;
        if (at + 1 >= bytes.size()) return {Kind::Invalid, 0};
        const uint16_t key = static_cast<uint16_t>(static_cast<unsigned char>(bytes[at]) << 8 |
                                                   static_cast<unsigned char>(bytes[at + 1]));
        auto found = pairs_.find(key);
        if (found == pairs_.end()) {
            const std::string pair = bytes.substr(at, 2);
            found = pairs_.emplace(key, Check(pair, Decode(pair))).first;
        }
        Step step = found->second;
        length = 2;
        while (step.kind == Kind::Incomplete && length < kLongestSequence && at + length < bytes.size()) {
            ++length;
            const std::string sequence = bytes.substr(at, length);
            step = Check(sequence, Decode(sequence));
        }
        if (step.kind == Kind::Char || step.kind == Kind::Other) return step;
        length = 1;
        return {Kind::Invalid, 0};
    }

    // The bytes of one character, or null when the code page cannot hold it.
    const std::string* Encoded(char32_t c) {
        auto found = encoded_.find(c);
        if (found == encoded_.end()) {
            iconv(toBytes_, nullptr, nullptr, nullptr, nullptr);
            unsigned char in4[4] = {static_cast<unsigned char>(c), static_cast<unsigned char>(c >> 8),
                                    static_cast<unsigned char>(c >> 16), static_cast<unsigned char>(c >> 24)};
            char* in = reinterpret_cast<char*>(in4);
            size_t inLeft = sizeof in4;
            char buf[16];
            char* out = buf;
            size_t outLeft = sizeof buf;
            bool ok = iconv(toBytes_, &in, &inLeft, &out, &outLeft) != static_cast<size_t>(-1);
            ok = ok && iconv(toBytes_, nullptr, nullptr, &out, &outLeft) != static_cast<size_t>(-1);
            std::optional<std::string> bytes;
            if (ok && inLeft == 0 && out != buf) bytes = std::string(buf, out - buf);
            found = encoded_.emplace(c, bytes).first;
        }
        return found->second ? &*found->second : nullptr;
    }

    // The stand-in of a byte the code page leaves undefined.
    char32_t StandIn(unsigned char b) {
        if (b >= 0x80 && b <= 0x9F && !Encoded(b)) return b;
        return kStandInBase + b;
    }

    iconv_t toChars_;
    iconv_t toBytes_;
    std::array<Step, 256> single_{};
    std::unordered_map<uint16_t, Step> pairs_;
    std::unordered_map<char32_t, std::optional<std::string>> encoded_;
    std::string ascii_;
};

std::mutex g_reversibleMutex;

// Runs `work` with the code page's converter; converters live until the program ends.
template <class Work>
auto WithReversible(const std::string& codePage, Work work) {
    static std::map<std::string, std::unique_ptr<Reversible>> converters;
    std::lock_guard<std::mutex> lock(g_reversibleMutex);
    std::unique_ptr<Reversible>& converter = converters[codePage];
    if (!converter) converter = std::make_unique<Reversible>(codePage);
    return work(*converter);
}

}  // namespace

bool NextUtf8(const std::string& utf8, size_t& at, char32_t& c) {
    if (at >= utf8.size()) return false;
    const unsigned char lead = static_cast<unsigned char>(utf8[at]);
    size_t length = 0;
    char32_t value = 0;
    char32_t least = 0;
    if (lead < 0x80) {
        length = 1;
        value = lead;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1F;
        least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0F;
        least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07;
        least = 0x10000;
    } else {
        return false;
    }
    if (at + length > utf8.size()) return false;
    for (size_t i = 1; i < length; ++i) {
        const unsigned char next = static_cast<unsigned char>(utf8[at + i]);
        if ((next & 0xC0) != 0x80) return false;
        value = value << 6 | (next & 0x3F);
    }
    if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return false;
    c = value;
    at += length;
    return true;
}

bool DecodeUtf8(const std::string& utf8, std::u32string& chars) {
    chars.clear();
    size_t at = 0;
    char32_t c = 0;
    while (at < utf8.size()) {
        if (!NextUtf8(utf8, at, c)) return false;
        chars += c;
    }
    return true;
}

std::string Utf8Of(char32_t c) {
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | c >> 6);
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | c >> 12);
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | c >> 18);
        out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

StrictText FromUtf8Strict(const std::string& utf8, const std::string& codePage) {
    StrictText result;
    std::u32string chars;
    if (!DecodeUtf8(utf8, chars)) {
        result.invalidInput = true;
        return result;
    }
    std::u32string missing;
    WithReversible(codePage, [&](Reversible& r) {
        for (char32_t c : chars) {
            if (const std::string* bytes = r.Held(c))
                result.bytes += *bytes;
            else if (missing.find(c) == std::u32string::npos)
                missing += c;
        }
        return 0;
    });
    for (char32_t c : missing) result.missing += Utf8Of(c);
    result.ok = missing.empty();
    if (!result.ok) result.bytes.clear();
    return result;
}

std::string FileNameInText(const std::string& path) {
    bool ascii = true;
    for (unsigned char b : path) ascii = ascii && b < 0x80;
    if (ascii) return path;
    std::string out;
    WithReversible(GuiCodePage(), [&](Reversible& r) {
        size_t at = 0;
        char32_t c = 0;
        while (at < path.size()) {
            if (!NextUtf8(path, at, c)) {
                out += path[at++];
            } else if (const std::string* bytes = r.Held(c)) {
                out += *bytes;
            } else {
                out += '?';
            }
        }
        return 0;
    });
    return out;
}

std::string SystemErrorText(int err) {
    return FromUtf8(ToUtf8(std::strerror(err), ::nl_langinfo(CODESET)), GuiCodePage());
}

std::string GuiCodePage() { std::lock_guard<std::mutex> l(g_mutex); return g_codePage; }
void SetGuiCodePage(const std::string& iconvName) { std::lock_guard<std::mutex> l(g_mutex); g_codePage = iconvName; }

std::string ToUtf8(const std::string& bytes, const std::string& codePage) {
    return Convert(bytes, "UTF-8", codePage.c_str(), "\xEF\xBF\xBD");
}

std::string FromUtf8(const std::string& utf8, const std::string& codePage) {
    return Convert(utf8, codePage.c_str(), "UTF-8", "?");
}

std::u32string DecodeBytes(const std::string& bytes, const std::string& codePage) {
    for (unsigned char b : bytes)
        if (b >= 0x80) return WithReversible(codePage, [&](Reversible& r) { return r.ToChars(bytes); });
    return std::u32string(bytes.begin(), bytes.end());
}

std::string EncodeText(const std::u32string& text, const std::string& codePage) {
    for (char32_t c : text)
        if (c >= 0x80) return WithReversible(codePage, [&](Reversible& r) { return r.ToBytes(text); });
    return std::string(text.begin(), text.end());
}

}  // namespace platform
