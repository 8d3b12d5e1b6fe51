#pragma once
// Raw jobs on the printer spooler (CUPS) and the list of its queues.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class SpoolerJob {
public:
    virtual ~SpoolerJob() = default;
    // Adds bytes to the job's document; false when the spooler refused them. The layer may
    // buffer bytes and hand them to the spooler in larger pieces.
    virtual bool WriteBytes(const void* data, size_t length) = 0;
    // The spooler cannot pass a printer's reply back: always 0 bytes.
    virtual long ReadBytes(void* buffer, size_t size) = 0;
    // Ends the document (sends what is buffered) and closes the job; false on failure.
    virtual bool End() = 0;
};

// Opens a raw job (document name docName, format raw) on the named queue; null when the queue
// does not exist or refuses the job. jobId receives the spooler's job number.
std::unique_ptr<SpoolerJob> OpenSpoolerJob(const std::string& queue, const std::string& docName, uint32_t& jobId);

// Names of the spooler's queues, sorted by name.
std::vector<std::string> ListSpoolerQueues();

}  // namespace platform
