#pragma once
// How the diagnostics page's reply log follows a reply that arrives in chunks. GUI-free.
#include <cstddef>
#include <optional>
#include <string>

namespace doctor {

// Splits a reply that arrives in chunks at its CR LF pairs. Each chunk is searched once, with
// the byte before it (a CR LF may be split between two chunks), so a long line costs its length
// however many chunks it takes.
class LineSplitter {
public:
    // Adds a chunk. True when the text now holds a CR LF: `lines` is then everything before the
    // last one (inner CR LF pairs kept) and the rest starts after it.
    bool Take(const std::string& chunk, std::string& lines);
    // What followed the last CR LF.
    const std::string& Rest() const { return rest_; }

private:
    std::string rest_;
};

// What the console log shows of a reply arriving in chunks. Complete lines are added as they
// arrive. A line still arriving is shown with each chunk as a new log line with everything
// received of it so far, while it is short (kShortLine bytes at most). A longer one is shown in
// one log line that is replaced as the line grows, once it has grown by a quarter since it was
// last shown, and when it ends; so each byte is shown in a bounded number of log lines and a
// long line costs a few times its length, whatever the chunk sizes.
class ConsoleLog {
public:
    static constexpr size_t kShortLine = 256;

    struct Entry {
        std::string Text;            // CR LF pairs inside make several log lines
        bool ReplacesLast = false;   // replaces the log entry added or replaced last
    };

    // The log entry for one chunk, if it shows anything.
    std::optional<Entry> Take(const std::string& chunk);
    // The log entry when the reply ends: the text after the last line end, where the log does
    // not show all of it yet.
    std::optional<Entry> Finish();

private:
    LineSplitter lines_;
    bool shown_ = false;      // the last log entry shows the line still arriving
    size_t shownSize_ = 0;    // how much of it
    bool long_ = false;       // the line still arriving has passed kShortLine
};

}  // namespace doctor
