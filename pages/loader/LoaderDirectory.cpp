#include "pages/loader/LoaderDirectory.h"

#include "printer/TextTrim.h"
#include "printer/cFunc.h"

namespace loaderdir {

namespace {

struct KindToken {
    const char* token;
    int root;
};

// Tested in this order; the first token a line contains decides.
constexpr KindToken kTokens[] = {
    {" LBL ", 0}, {" IMG ", 1}, {" FNT ", 2}, {" 16x16 ", 3}, {" 24x24 ", 3},
    {" TTF ", 4}, {" TTF_TABLE ", 5}, {" DBF ", 6}, {" TXT ", 7},
};

}  // namespace

Listing ParseDirectoryReply(const std::string& reply) {
    Listing listing;
    std::vector<std::string> lines;
    cFunc::SplitText("\r\n", reply, lines);
    for (const std::string& line : lines) {
        bool placed = false;
        for (const KindToken& kind : kTokens) {
            if (line.find(kind.token) == std::string::npos) continue;
            listing[kind.root].push_back(FormatDirectoryLine(line, kind.token));
            placed = true;
            break;
        }
        if (!placed && line.find("KB free") != std::string::npos && listing[kMemoryRoot].empty())
            listing[kMemoryRoot].push_back(line);
    }
    return listing;
}

std::string FormatDirectoryLine(std::string line, const std::string& token) {
    // Every occurrence of the token comes out, left to right, in one pass.
    if (!token.empty() && line.find(token) != std::string::npos) {
        std::string kept;
        kept.reserve(line.size());
        size_t from = 0;
        for (size_t at = line.find(token); at != std::string::npos; at = line.find(token, from)) {
            kept.append(line, from, at - from);
            from = at + token.size();
        }
        kept.append(line, from, std::string::npos);
        line = std::move(kept);
    }
    line = TrimRightText(std::move(line));
    // The unit that follows the size.
    if (line.size() > 2) line.resize(line.size() - 3);

    // The size is the text after the last blank; the name is what stands before the blanks
    // in front of the size. Built back to front, then turned round once.
    std::string reversed = ")BK ";
    reversed.reserve(line.size() + 8);
    bool namePhase = false;
    bool nameStarted = false;
    for (size_t i = line.size(); i-- > 0;) {
        const char c = line[i];
        if (c != ' ') {
            reversed.push_back(c);
            if (namePhase) nameStarted = true;
        } else if (!namePhase) {
            namePhase = true;
            reversed.append("(   ");
        } else if (nameStarted) {
            reversed.push_back(c);
        }
    }
    return std::string(reversed.rbegin(), reversed.rend());
}

std::string DeleteCommandFor(const std::string& rootText, const std::string& nodeText) {
    const size_t open = nodeText.rfind('(');
    if (open == std::string::npos) return {};
    const std::string name = TrimRightText(nodeText.substr(0, open));

    struct Kind {
        const char* root;
        const char* command;
        bool firstCharacterOnly;
    };
    static constexpr Kind kinds[] = {
        {"Label", "~MDELF,", false},         {"Graphic", "~MDELG,", false},
        {"Soft Font", "~MDELE,", false},     {"Asian Font", "~MDELA,", false},
        {"True Type Font", "~MDELC,", true}, {"TTF Table", "~MDELB,", true},
        {"DBF", "~MDELD,", false},           {"Text", "~MDELT,", false},
    };
    for (const Kind& kind : kinds) {
        if (rootText != kind.root) continue;
        if (!kind.firstCharacterOnly) return kind.command + name + "\r\n";
        // A TrueType font or table is deleted by its ID letter; a node without a name has none.
        if (name.empty()) return {};
        return kind.command + name.substr(0, 1) + "\r\n";
    }
    return {};
}

}  // namespace loaderdir
