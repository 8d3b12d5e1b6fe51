#pragma once
// Stateless helpers shared by the shell, the settings store and the pages.
#include <string>
#include <vector>

class cFunc {
public:
    // Appends the full paths of the folder's files whose extension (with its dot, compared in
    // lower case) is ext; hidden files are skipped. Returns the list's count afterwards.
    int ListFilesByExt(const std::string& folder, const std::string& ext, std::vector<std::string>& list);
    // Splits at every delimiter, keeping empty parts; an empty text gives no parts.
    static int SplitText(const std::string& delimiter, const std::string& text, std::vector<std::string>& parts);
    // head = text up to and including its last delimiter, tail = the rest.
    static bool SplitAtLastDelimiter(const std::string& delimiter, const std::string& text,
                                     std::string& head, std::string& tail);
    // Port description of the USB printer interface of a device path; empty on failure.
    std::string GetUsbPortDescription(const std::string& devicePath);
};
