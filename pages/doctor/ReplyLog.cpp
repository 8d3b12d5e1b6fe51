/*
 * Turns a reply arriving in chunks into log entries. LineSplitter keeps the unfinished tail and
 * hands back everything up to its last CR LF. For each chunk, ConsoleLog uses the tail's length
 * and what its last entry showed to decide whether to add an entry, replace the last one or show
 * nothing. Finish shows a tail that the log does not fully show yet.
 */
#include "pages/doctor/ReplyLog.h"

namespace doctor {

bool LineSplitter::Take(const std::string& chunk, std::string& lines) {
    // Searching from the last byte already held finds a CR LF split across two chunks: rest "ab\r"
    // plus chunk "\ncd" is searched from 2, which gives lines "ab" and rest "cd".
    const size_t from = rest_.empty() ? 0 : rest_.size() - 1;
    rest_ += chunk;
    size_t last = std::string::npos;
    for (size_t at = rest_.find("\r\n", from); at != std::string::npos; at = rest_.find("\r\n", at + 2)) last = at;
    if (last == std::string::npos) return false;
    lines.assign(rest_, 0, last);
    rest_.erase(0, last + 2);
    return true;
}

std::optional<ConsoleLog::Entry> ConsoleLog::Take(const std::string& chunk) {
    if (chunk.empty()) return std::nullopt;
    std::string head;
    if (lines_.Take(chunk, head)) {
        // A long line that the log shows already is completed in its place.
        Entry entry{std::move(head), shown_ && long_};
        shown_ = false;
        long_ = false;
        return entry;
    }
    const std::string& line = lines_.Rest();
    if (line.size() <= kShortLine) {
        shown_ = true;
        shownSize_ = line.size();
        return Entry{line, false};
    }
    long_ = true;
    // A line shown at 400 bytes waits for 100 more: at 480 nothing is shown, and at 500 the entry
    // is replaced.
    if (shown_ && line.size() - shownSize_ < shownSize_ / 4) return std::nullopt;
    const bool replace = shown_;
    shown_ = true;
    shownSize_ = line.size();
    return Entry{line, replace};
}

std::optional<ConsoleLog::Entry> ConsoleLog::Finish() {
    const std::string& line = lines_.Rest();
    if (line.empty() || (shown_ && shownSize_ == line.size())) return std::nullopt;
    const bool replace = shown_;
    shown_ = true;
    shownSize_ = line.size();
    return Entry{line, replace};
}

}  // namespace doctor
