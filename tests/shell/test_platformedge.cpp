// The GUI side of the platform edge: the central catcher, the asker, the event pump and the
// single-instance rule of the program entry.
#include "platform/Asker.h"
#include "platform/EventPump.h"
#include "platform/InstanceLock.h"
#include "printer/ConversionError.h"
#include "shell/ProgramEntry.h"
#include "tests/shell/ShellTestApp.h"
#include "tests/support/TempDir.h"

#include <QThread>
#include <QTimer>
#include <atomic>
#include <cstdlib>
#include <stdexcept>
#include <sys/stat.h>
#include <thread>

namespace {

using testsupport::BoxRecorder;
using testsupport::PumpUntil;

// A handler run from the event loop throws. One Error box captioned with the tool name appears,
// with a full stop added unless the text already ends in one. A thrown int gives empty text.
TEST(Catcher, ErrorOfAHandlerIsShownAndEndsOnlyThatHandler) {
    struct Case {
        std::function<void()> thrower;
        const char* text;
    } cases[] = {
        {[] { throw ConversionError("'abc' is not a valid integer value"); },
         "'abc' is not a valid integer value."},
        {[] { throw std::runtime_error("Cannot creat /tmp/Temp"); }, "Cannot creat /tmp/Temp."},
        {[] { throw std::runtime_error("Already ends with a stop."); }, "Already ends with a stop."},
        {[] { throw 7; }, ""},
    };
    for (const Case& c : cases) {
        BoxRecorder boxes;
        bool rest = false, next = false;
        // The 0 and 1 millisecond timers make the throwing handler run before the one that sets
        // next.
        QTimer::singleShot(0, [&] {
            c.thrower();
            rest = true;
        });
        QTimer::singleShot(1, [&] { next = true; });
        // Reaching next shows that the event loop went on after the throw. rest staying false
        // shows that the throwing handler itself stopped.
        ASSERT_TRUE(PumpUntil([&] { return next; }));
        EXPECT_FALSE(rest);
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(boxes.boxes[0].kind, TBoxKind::Error);
        EXPECT_EQ(boxes.boxes[0].caption, "MorvinUpdate");
        EXPECT_EQ(boxes.boxes[0].text, c.text);
    }
}

TEST(Asker, QuestionFromAWorkerIsAskedOnTheMainThread) {
    // Both answers are run, so a constant reply cannot pass. result starts at the opposite of
    // answer, so only the returned value can match.
    for (bool answer : {true, false}) {
        BoxRecorder boxes(answer);
        std::atomic<bool> asked{false}, onMain{false}, inside{false}, result{!answer};
        boxes.onBox = [&] {
            onMain = QThread::currentThread() == QCoreApplication::instance()->thread();
            // A hot-plug notice during the question waits for it.
            inside = InsideExchange();
        };
        std::thread worker([&] {
            result = platform::AskYesNo("COM1", "IO Error (ERROR_IO_PENDING)\r\nContinue ?");
            asked = true;
        });
        // The box needs the main thread, so the main loop is pumped until the worker has its
        // reply, and only then joined.
        ASSERT_TRUE(PumpUntil([&] { return asked.load(); }));
        worker.join();
        EXPECT_EQ(result.load(), answer);
        EXPECT_TRUE(onMain);
        EXPECT_TRUE(inside);
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(boxes.boxes[0].kind, TBoxKind::WarningYesNo);
        EXPECT_EQ(boxes.boxes[0].caption, "COM1");
    }
}

TEST(EventPump, RunsPendingEventsMarkedAsInsideAnExchange) {
    bool ran = false, inside = false;
    QTimer::singleShot(0, [&] {
        ran = true;
        inside = InsideExchange();
    });
    // Up to 50 rounds of ProcessEvents with 1 ms sleeps give the zero timer its chance to fire.
    for (int i = 0; i < 50 && !ran; ++i) {
        platform::ProcessEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(ran);
    EXPECT_TRUE(inside);
    // The exchange mark holds only while ProcessEvents runs.
    EXPECT_FALSE(InsideExchange());
}

TEST(SingleInstance, SecondStartOfTheSameToolIsRefusedAnotherToolStarts) {
    testsupport::TempDir runtime;
    // Owner-only, as the XDG standard requires of a runtime folder.
    chmod(runtime.Path().c_str(), 0700);
    const char* old = std::getenv("XDG_RUNTIME_DIR");
    std::string saved = old ? old : "";
    setenv("XDG_RUNTIME_DIR", runtime.Path().c_str(), 1);

    BoxRecorder boxes;
    platform::InstanceLock first(ToolNames(TTool::Update).InstanceName);
    EXPECT_TRUE(ClaimSingleInstance(TTool::Update, first));
    EXPECT_TRUE(boxes.boxes.empty());

    platform::InstanceLock second(ToolNames(TTool::Update).InstanceName);
    // The same tool's name, already held, is refused with one Information box.
    EXPECT_FALSE(ClaimSingleInstance(TTool::Update, second));
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].kind, TBoxKind::Information);
    EXPECT_EQ(boxes.boxes[0].caption, "XeUpdate.exe");
    EXPECT_EQ(boxes.boxes[0].text, "Dulplicate Executing Program.");

    platform::InstanceLock loader(ToolNames(TTool::Loader).InstanceName);
    // A different tool's name is claimed without any box.
    EXPECT_TRUE(ClaimSingleInstance(TTool::Loader, loader));
    EXPECT_EQ(boxes.boxes.size(), 1u);

    // Restores the caller's value, or unsets the variable if there was none, so later tests see
    // the original environment.
    if (old) setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
    else unsetenv("XDG_RUNTIME_DIR");
}

}  // namespace
