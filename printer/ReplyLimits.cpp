/*
 * Maps a reply kind to the byte and time limits of one read; ReplyBounds fixes both at the read's
 * start, so a read only has to ask Reached with its running byte count.
 */
#include "printer/ReplyLimits.h"

#include "platform/Clock.h"

#include <algorithm>

size_t ReplyByteLimit(ReplyKind kind) {
    switch (kind) {
    case ReplyKind::Identification: return 4 * 1024;
    case ReplyKind::Settings: return 64 * 1024;
    case ReplyKind::Directory: return 1024 * 1024;
    }
    return 4 * 1024;
}

int64_t ReplyTimeLimitMs(ReplyKind kind, long lineBytesPerSecond, int waitBeforeReplyMs) {
    constexpr int64_t kMarginMs = 5000;
    const int64_t rate = std::max<long>(1, lineBytesPerSecond);
    // The rate is clamped to 1 so a zero or negative speed cannot divide by zero. Identification
    // at 960 bytes a second: 4096000/960 = 4266 ms, so 5000 + 2*4266 = 13532 ms with no wait.
    const int64_t transferMs = static_cast<int64_t>(ReplyByteLimit(kind)) * 1000 / rate;
    return std::max(0, waitBeforeReplyMs) + kMarginMs + 2 * transferMs;
}

ReplyBounds::ReplyBounds(ReplyKind kind, long lineBytesPerSecond, int waitBeforeReplyMs)
    : maxBytes_(ReplyByteLimit(kind)),
      deadlineMs_(platform::NowMs() + ReplyTimeLimitMs(kind, lineBytesPerSecond, waitBeforeReplyMs)) {}

bool ReplyBounds::Reached(size_t collected) const {
    return collected >= maxBytes_ || platform::NowMs() >= deadlineMs_;
}
