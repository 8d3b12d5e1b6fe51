#pragma once
// Transfer workers for the printer's display unit: LCD firmware (fixed milestones and pauses)
// and LCD graphics ("~LOA" records, with a start barrier shared by the workers of one run).
#include "pages/update/ctrl/StartSignal.h"
#include "pages/update/ctrl/ThreadUpdateFW.h"

class ThreadUpdateLcdFW final : public ThreadUpdateWorker {
public:
    // imageCrc: as for ThreadUpdateFW, the image's CRC computed once for the run, if given.
    ThreadUpdateLcdFW(const TMemoryStream* const* stream, const strConnPara& connection, int32_t listIndex,
                      std::optional<uint16_t> imageCrc = std::nullopt);
    ~ThreadUpdateLcdFW() override;

    static uint16_t UpdateCrc(uint16_t crc, uint8_t byte) { return ThreadUpdateFW::UpdateCrc(crc, byte); }

protected:
    void Execute() override;

private:
    const std::optional<uint16_t> imageCrc_;
};

class ThreadUpdateLcdGraphic final : public ThreadUpdateWorker {
public:
    // startSignals: those of the workers created before this one in the run, its own last.
    ThreadUpdateLcdGraphic(const StartSignalList& startSignals, const TMemoryStream* const* stream,
                           const strConnPara& connection, int32_t listIndex);
    ~ThreadUpdateLcdGraphic() override;

    // The longest wait at the start barrier.
    static constexpr int kBarrierTimeoutMs = 10000;

    const StartSignalList StartSignals;

protected:
    void Execute() override;
};
