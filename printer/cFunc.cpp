#include "printer/cFunc.h"

#include "platform/EventPump.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

namespace {
std::string LowerText(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The extension as file-name functions define it: from the last '.', the dot included.
std::string ExtensionOf(const std::string& name) {
    size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot);
}
}  // namespace

int cFunc::ListFilesByExt(const std::string& folder, const std::string& ext, std::vector<std::string>& list) {
    std::string dir = folder;
    if (dir.empty() || dir.back() != '/') dir += '/';

    // Names in a stable order (by name), so lists that end up in settings do not reorder.
    std::vector<std::string> names;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (name.empty() || name[0] == '.') continue;   // hidden files, "." and ".."
        std::error_code typeError;
        if (it->is_directory(typeError)) continue;
        names.push_back(std::move(name));
    }
    std::sort(names.begin(), names.end());

    const std::string wanted = LowerText(ext);
    for (const std::string& name : names) {
        if (LowerText(ExtensionOf(name)) != wanted) continue;
        list.push_back(dir + name);
        platform::ProcessEvents();
    }
    return static_cast<int>(list.size());
}

int cFunc::SplitText(const std::string& delimiter, const std::string& text, std::vector<std::string>& parts) {
    parts.clear();
    if (text.empty()) return 0;
    // One pass over the text: a reply of many short lines costs no more than its length.
    size_t from = 0;
    for (size_t pos; !delimiter.empty() && (pos = text.find(delimiter, from)) != std::string::npos;
         from = pos + delimiter.size())
        parts.push_back(text.substr(from, pos - from));
    parts.push_back(text.substr(from));
    return static_cast<int>(parts.size());
}

bool cFunc::SplitAtLastDelimiter(const std::string& delimiter, const std::string& text,
                                 std::string& head, std::string& tail) {
    // The end of the last delimiter found scanning left to right, occurrences not overlapping.
    size_t end = 0;
    bool found = false;
    for (size_t pos; !delimiter.empty() && (pos = text.find(delimiter, end)) != std::string::npos;) {
        end = pos + delimiter.size();
        found = true;
    }
    std::string first = text.substr(0, end);
    std::string rest = text.substr(end);
    head = std::move(first);
    tail = std::move(rest);
    return found;
}
