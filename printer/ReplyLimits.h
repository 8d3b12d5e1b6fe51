#pragma once
// Bounds of a printer reply. A host that keeps sending (another device on the line, a peer
// that streams without end) must not keep a read going for ever nor fill the memory: every
// read of a reply stops at a byte limit far above any real reply of its kind, and at a time
// limit that a real reply of that size at the line's speed does not reach. What was read is
// kept; the caller goes on as for a reply that did not end with its marker.
#include <cstddef>
#include <cstdint>

enum class ReplyKind {
    Identification,   // identification, EEPROM, status and single-value replies
    Settings,         // printer and interface settings, status with the settings listing
    Directory,        // the memory directory
};

// At most this many bytes are collected for one reply of the kind.
size_t ReplyByteLimit(ReplyKind kind);

// How long one read of the kind may take in all, from its start: the wait the read allows
// before the reply begins, a margin of 5 s, and twice the time the line needs to deliver the
// byte limit at lineBytesPerSecond.
int64_t ReplyTimeLimitMs(ReplyKind kind, long lineBytesPerSecond, int waitBeforeReplyMs);

// The limits of one read, taken when it starts (on the platform clock).
class ReplyBounds {
public:
    ReplyBounds(ReplyKind kind, long lineBytesPerSecond, int waitBeforeReplyMs);
    // True once collected bytes reach the byte limit or the time limit has passed.
    bool Reached(size_t collected) const;

private:
    size_t maxBytes_;
    int64_t deadlineMs_;
};
