#include "platform/Spooler.h"

#include <cups/cups.h>

#include <algorithm>
#include <cstdlib>

namespace platform {

namespace {

// The server named by CUPS_SERVER wins over a default remembered earlier in the thread, so a
// test (or a user) can point the layer at another cupsd at any time. Without the variable,
// whatever cupsSetServer chose stays.
void UseServerFromEnvironment() {
    const char* env = std::getenv("CUPS_SERVER");
    if (env && *env) cupsSetServer(env);
}

http_t* ConnectToServer() {
    UseServerFromEnvironment();
    return httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 30000, nullptr);
}

// One raw document on one queue. The printer link writes a byte at a time; the bytes are
// collected here and handed to CUPS in large pieces, in the same order.
class CupsJob : public SpoolerJob {
public:
    CupsJob(http_t* http, std::string queue) : http_(http), queue_(std::move(queue)) { buffer_.reserve(kPiece); }
    ~CupsJob() override { End(); }

    bool WriteBytes(const void* data, size_t length) override {
        if (!http_ || failed_) return false;
        const char* p = static_cast<const char*>(data);
        buffer_.insert(buffer_.end(), p, p + length);
        if (buffer_.size() >= kPiece) return Flush();
        return true;
    }

    long ReadBytes(void*, size_t) override { return 0; }

    bool End() override {
        if (!http_) return ended_ok_;
        bool ok = Flush() && cupsFinishDocument(http_, queue_.c_str()) == IPP_STATUS_OK;
        httpClose(http_);
        http_ = nullptr;
        ended_ok_ = ok;
        return ok;
    }

private:
    static constexpr size_t kPiece = 64 * 1024;

    bool Flush() {
        if (failed_) return false;
        if (!buffer_.empty() &&
            cupsWriteRequestData(http_, buffer_.data(), buffer_.size()) != HTTP_STATUS_CONTINUE)
            failed_ = true;
        buffer_.clear();
        return !failed_;
    }

    http_t* http_;
    std::string queue_;
    std::vector<char> buffer_;
    bool failed_ = false;
    bool ended_ok_ = false;
};

}  // namespace

std::unique_ptr<SpoolerJob> OpenSpoolerJob(const std::string& queue, const std::string& docName, uint32_t& jobId) {
    jobId = 0;
    if (queue.empty()) return nullptr;
    http_t* http = ConnectToServer();
    if (!http) return nullptr;
    cups_dest_t* dest = cupsGetNamedDest(http, queue.c_str(), nullptr);
    if (!dest) {
        httpClose(http);
        return nullptr;
    }
    cupsFreeDests(1, dest);
    int job = cupsCreateJob(http, queue.c_str(), docName.c_str(), 0, nullptr);
    if (job <= 0) {
        httpClose(http);
        return nullptr;
    }
    if (cupsStartDocument(http, queue.c_str(), job, docName.c_str(), CUPS_FORMAT_RAW, 1) != HTTP_STATUS_CONTINUE) {
        cupsCancelJob2(http, queue.c_str(), job, 0);
        httpClose(http);
        return nullptr;
    }
    jobId = static_cast<uint32_t>(job);
    return std::make_unique<CupsJob>(http, queue);
}

std::vector<std::string> ListSpoolerQueues() {
    std::vector<std::string> names;
    http_t* http = ConnectToServer();
    if (!http) return names;
    cups_dest_t* dests = nullptr;
    int n = cupsGetDests2(http, &dests);
    for (int i = 0; i < n; ++i)
        if (!dests[i].instance) names.emplace_back(dests[i].name);
    cupsFreeDests(n, dests);
    httpClose(http);
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

}  // namespace platform
