// Firmware, LCD firmware and LCD graphics files as the update workers send them to a printer
// (the scripted port on the fake clock): the CRC, the blocks and the "~LOA" records.
#include "fuzz/FuzzSupport.h"
#include "pages/update/ctrl/StartSignal.h"
#include "pages/update/ctrl/ThreadUpdateFW.h"
#include "pages/update/ctrl/ThreadUpdateLcd.h"
#include "tests/support/FakePort.h"
#include "tests/support/TestClock.h"

#include <chrono>
#include <memory>
#include <thread>

namespace {
void WaitDone(const ThreadUpdateWorker& worker) {
    while (!worker.Done) std::this_thread::sleep_for(std::chrono::microseconds(50));
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static testsupport::TestClock clock;
    static testsupport::FakePort port;
    // The clock records every wait; each input starts a fresh record, so a long run keeps the
    // waits of one input only.
    clock.ClearWaits();
    const TMemoryStream file = fuzzing::Bytes(data, size);
    const TMemoryStream* stream = &file;
    const strConnPara printer("COM", "COM3", 9600);
    {
        port.Clear();
        StartSignalList starts{std::make_shared<StartSignal>()};
        ThreadUpdateLcdGraphic worker(starts, &stream, printer, 0);
        WaitDone(worker);
        if (worker.Percent() < 0 || worker.Percent() > 100) __builtin_trap();
    }
    {
        port.Clear();
        ThreadUpdateLcdFW worker(&stream, printer, 0);
        WaitDone(worker);
    }
    {
        port.Clear();
        ThreadUpdateFW worker(&stream, printer, 0);
        WaitDone(worker);
    }
    return 0;
}
