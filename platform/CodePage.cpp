#include "platform/CodePage.h"

#include <array>
#include <cerrno>
#include <cstdint>
#include <iconv.h>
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
