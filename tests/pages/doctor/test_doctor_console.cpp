// The diagnostics page's console on the scripted fake port: the exact bytes of Send, Send File
// and the custom buttons, how replies that arrive in pieces reach the log, the command area
// toggle and which controls dump mode leaves usable.
#include "DoctorPage.h"

#include "platform/EventPump.h"
#include "tests/support/TempDir.h"

#include <QGroupBox>
#include <QProgressBar>
#include <QPushButton>

#include <optional>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

std::string X(size_t count) { return std::string(count, 'x'); }

TEST_F(DoctorPage, SendTypedLinesJoinedByCrLfAndShowsTheReply) {
    frame->Memo_Cmd->setPlainText("~S,CHECK\n~S,CANCEL");
    port.ReplyTo("~S,CHECK", {"00\r\n"});
    frame->Btn_SendClick();

    EXPECT_EQ(port.Writes(), (Lines{"~S,CHECK\r\n~S,CANCEL\r\n"}));
    EXPECT_EQ(Log(), (Lines{"00"}));
    EXPECT_EQ(port.OpenCount(), 0);
    EXPECT_TRUE(frame->Btn_Send->isEnabled());
    EXPECT_FALSE(frame->IsBusy());
}

TEST_F(DoctorPage, EmptyCommandAreaStillSendsCrLf) {
    frame->Btn_SendClick();
    EXPECT_EQ(port.Writes(), (Lines{"\r\n"}));
    EXPECT_TRUE(Log().empty());
}

// The text a byte a chunk.
Lines ByteByByte(const std::string& text) {
    Lines chunks;
    for (char c : text) chunks.emplace_back(1, c);
    return chunks;
}

// The log of a line of x that grows a byte at a time: a log line for each piece up to `pieces`
// bytes, then the last log line as it ends.
Lines GrowingPieces(size_t pieces, const std::string& last) {
    Lines log;
    for (size_t n = 1; n <= pieces; ++n) log.push_back(X(n));
    log.push_back(last);
    return log;
}

// Chunks as the printer sends them, and the log the user then reads; where given, how often
// the log may change on the way (each change of a long line costs its length).
struct ChunkCase {
    const char* name;
    Lines chunks;
    Lines log;
    std::optional<int> mostUpdates = std::nullopt;
    int gapMs = 100;   // between chunks
};

class ReplyLog : public DoctorPage, public ::testing::WithParamInterface<ChunkCase> {};

TEST_P(ReplyLog, ShowsCompleteLinesAndPiecesStillArriving) {
    for (const std::string& chunk : GetParam().chunks) port.Reply(chunk, GetParam().gapMs);
    int updates = 0;
    QObject::connect(frame->Memo_Reply, &QPlainTextEdit::textChanged, [&] { ++updates; });
    ASSERT_EQ(TXeDoctorFrame::UnitPrinter().ReopenLastPort(), 1);
    frame->ReceiveReplies(1000);
    TXeDoctorFrame::UnitPrinter().ClosePort();
    EXPECT_EQ(Log(), GetParam().log);
    if (GetParam().mostUpdates) EXPECT_LE(updates, *GetParam().mostUpdates);
}

INSTANTIATE_TEST_SUITE_P(
    Chunks, ReplyLog,
    ::testing::Values(
        ChunkCase{"NoLineEndShownAtOnce", {"00"}, {"00"}},
        ChunkCase{"PieceShownAgainWhenLineCompletes", {"Rea", "dy\r\n"}, {"Rea", "Ready"}},
        ChunkCase{"SeveralLinesInOneChunk", {"a\r\nb\r\n"}, {"a", "b"}},
        ChunkCase{"LineSplitAfterItsEnd", {"a\r\nb", "c\r\n"}, {"a", "bc"}},
        // The printer stops after "bc" without ending its line: the text is still shown.
        ChunkCase{"UnendedTailShownAtTheEnd", {"a\r\nbc"}, {"a", "bc"}},
        ChunkCase{"BlankLineKept", {"a\r\n\r\nb\r\n"}, {"a", "", "b"}},
        ChunkCase{"LineEndSplitBetweenChunks", {"a\r", "\nb\r\n"}, {"a", "a", "b"}},
        ChunkCase{"Silence", {}, {}},
        // A line past 256 bytes is shown in one log line that is brought up to date in place.
        ChunkCase{"LongLineUpdatedInPlace", {X(100), X(100), X(100)}, {X(100), X(300)}},
        ChunkCase{"LongLineCompletedInPlace", {X(100), X(100), X(100), "\r\nok\r\n"}, {X(100), X(300), "ok"}},
        ChunkCase{"LongLineShownWholeAtTheEnd", {X(300), "y"}, {X(300) + "y"}},
        ChunkCase{"LongLineHoldingALineFeed", {"a\nb" + X(300), X(100)}, {"a", "b" + X(400)}},
        // 20,000 bytes without a line end, a byte at a time: a log line for each piece while
        // the line is short (the 256-byte one is then brought up to date in place), and one
        // update each time the line has grown by a quarter (20 up to 20,000 bytes), not one a
        // byte. The bytes come as fast as the console reads them, well within its time bound.
        ChunkCase{"LongUnendedLineByteByByte", ByteByByte(X(20000)), GrowingPieces(255, X(20000)), 256 + 21, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DoctorPage, ReplyLogWaitsForIdleTimeNotTotalTime) {
    // Pieces 800 ms apart keep a 1000 ms idle wait going well past one second.
    port.Reply("a\r\n", 800);
    port.Reply("b\r\n", 800);
    port.Reply("c\r\n", 800);
    ASSERT_EQ(TXeDoctorFrame::UnitPrinter().ReopenLastPort(), 1);
    frame->ReceiveReplies(1000);
    TXeDoctorFrame::UnitPrinter().ClosePort();
    EXPECT_EQ(Log(), (Lines{"a", "b", "c"}));
}

TEST_F(DoctorPage, SendToAPrinterThatCannotBeOpenedWaitsItsSecondWithoutSpinning) {
    port.RejectOpen(kParallelName);
    int passes = 0;
    platform::SetEventPump([&] { ++passes; });
    const int64_t start = clock.NowMs();
    frame->Btn_SendClick();
    platform::SetEventPump(nullptr);
    EXPECT_TRUE(port.Writes().empty());
    EXPECT_TRUE(Log().empty());
    EXPECT_GE(clock.NowMs() - start, 1000);
    // Each empty pass sleeps a little: a second is a few hundred passes, not thousands.
    EXPECT_LT(passes, 600);
    EXPECT_TRUE(frame->Btn_Send->isEnabled());
}

TEST_F(DoctorPage, SerialRepliesArriveByteByByte) {
    MakeSerialCurrent();
    port.ReplyTo("~X", {"12 km\r\n"});
    frame->Memo_Cmd->setPlainText("~X");
    frame->Btn_SendClick();
    // Each byte is a chunk: the line shows as it grows, then whole.
    EXPECT_EQ(Log(), (Lines{"1", "12", "12 ", "12 k", "12 km", "12 km", "12 km"}));
}

// A memory directory typed at the console: 200 KiB in 400 chunks, 100 ms apart (40 s in all).
TEST_F(DoctorPage, ConsoleReadsALongReplyWholeUntilThePrinterFallsSilent) {
    const std::string reply = NumberedLines(3200, 64, "OBJ");
    ReplyInChunks(port, reply, 512, 100);
    frame->Memo_Cmd->setPlainText("~MDIR");
    frame->Btn_SendClick();
    EXPECT_EQ(Log(), SplitLines(reply));
    EXPECT_EQ(port.UnreadBytes(), 0u);
}

// A reply longer than the console takes (1 MiB): its first 1 MiB is shown, with the unended
// line at the cut, and a log line says the rest was not read.
TEST_F(DoctorPage, ConsoleCutsAReplyAboveItsBoundAndSaysSo) {
    const size_t bound = 1024 * 1024;
    const std::string reply = NumberedLines(11000, 100);
    ReplyInChunks(port, reply, 2048);
    frame->Btn_SendClick();
    Lines expected = SplitLines(reply.substr(0, bound));
    ASSERT_EQ(expected.back().size(), bound % 100);
    expected.push_back("[Reply cut after 1048576 bytes]");
    EXPECT_EQ(Log(), expected);
    EXPECT_GT(port.UnreadBytes(), 0u);
    EXPECT_TRUE(frame->Btn_Send->isEnabled());
}

// 20,000 bytes without a line end, a byte a read on a serial line or ten bytes a read on a
// parallel port: the log holds the line about once, not once per chunk.
TEST_F(DoctorPage, AnUnendedLineInSmallChunksFillsTheLogByItsOwnSize) {
    std::string line(20000, ' ');
    for (size_t i = 0; i < line.size(); ++i) line[i] = static_cast<char>('a' + i % 26);
    struct Case {
        const char* name;
        bool serial;
        size_t chunk;
    };
    for (const Case& c : {Case{"serial, a byte a read", true, line.size()}, Case{"parallel, 10 bytes a read", false, 10}}) {
        SCOPED_TRACE(c.name);
        frame->Btn_ClearClick();
        port.Clear();
        if (c.serial)
            MakeSerialCurrent();
        else
            MakeParallelCurrent();
        ReplyInChunks(port, line, c.chunk);
        frame->Btn_SendClick();
        const Lines log = Log();
        size_t held = 0;
        for (const std::string& l : log) held += l.size();
        EXPECT_LT(held, 5 * line.size());
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(log.back(), line);
        EXPECT_EQ(port.UnreadBytes(), 0u);
    }
}

TEST_F(DoctorPage, SendFileSendsWholeBlocksThenSingleBytes) {
    testsupport::TempDir dir;
    std::string bytes(2500, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
    DialogAnswer dialog(dir.Write("job.prn", bytes));
    frame->Btn_SendFileClick();

    const Lines writes = port.Writes();
    ASSERT_EQ(writes.size(), 2u + 452u);
    EXPECT_EQ(writes[0].size(), 1024u);
    EXPECT_EQ(writes[1].size(), 1024u);
    for (size_t i = 2; i < writes.size(); ++i) ASSERT_EQ(writes[i].size(), 1u) << i;
    EXPECT_EQ(port.Written(), bytes);
    EXPECT_EQ(frame->ggProgress->value(), 0);
    EXPECT_EQ(port.OpenCount(), 0);
    EXPECT_TRUE(frame->Btn_SendFile->isEnabled());
}

TEST_F(DoctorPage, SendFileSizes) {
    struct Case {
        size_t size;
        size_t writes;
    };
    for (const Case& c : {Case{0, 0}, Case{1023, 1023}, Case{1024, 1}, Case{2048, 2}}) {
        port.Clear();
        testsupport::TempDir dir;
        DialogAnswer dialog(dir.Write("f", std::string(c.size, 'x')));
        frame->Btn_SendFileClick();
        EXPECT_EQ(port.Writes().size(), c.writes) << c.size;
        EXPECT_EQ(port.Written().size(), c.size) << c.size;
        // Even an empty file opens and closes the port.
        EXPECT_EQ(port.Opens(), (Lines{kParallelName})) << c.size;
        EXPECT_EQ(port.OpenCount(), 0);
        EXPECT_GT(frame->ggProgress->maximum(), 0) << c.size;   // not a busy bar
    }
}

TEST_F(DoctorPage, SendFileCancelledOrUnreadable) {
    {
        DialogAnswer cancel("");
        frame->Btn_SendFileClick();
        EXPECT_EQ(cancel.shown, 1);
    }
    {
        DialogAnswer missing("/nonexistent/folder/file.prn");
        frame->Btn_SendFileClick();
    }
    EXPECT_TRUE(port.Opens().empty());
    EXPECT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].kind, TBoxKind::Error);
    EXPECT_TRUE(frame->Btn_SendFile->isEnabled());
}

TEST_F(DoctorPage, CustomButtonSendsItsCommandAndAnExtraLineEnd) {
    frame->CustomCommands.assign(14, "");
    frame->CustomCommands[2] = "~S,CHECK\r\n~S,CANCEL";
    port.ReplyTo("~S,CHECK", {"00\r\n"});
    frame->Btn_Customize[2]->click();
    frame->Btn_Customize[5]->click();
    EXPECT_EQ(port.Writes(), (Lines{"~S,CHECK\r\n~S,CANCEL\r\n\r\n", "\r\n\r\n"}));
    EXPECT_EQ(Log(), (Lines{"00"}));
    EXPECT_EQ(frame->Btn_Customize[2]->objectName(), "Btn_Customize_3");
}

TEST_F(DoctorPage, CustomButtonBeforeTheCommandsWereLoadedSendsAnEmptyCommand) {
    ASSERT_TRUE(frame->CustomCommands.empty());
    frame->Btn_Customize[13]->click();
    EXPECT_EQ(port.Writes(), (Lines{"\r\n\r\n"}));
}

TEST_F(DoctorPage, CommandAreaStartsHiddenAndTogglesBack) {
    const int group = frame->GroupBox2->height();
    EXPECT_TRUE(frame->Memo_Cmd->isHidden());
    EXPECT_TRUE(frame->Btn_Send->isHidden());
    const int hiddenHeight = frame->Memo_Reply->height();
    EXPECT_EQ(hiddenHeight, group - frame->Btn_Clear->height() - 48);

    frame->Btn_CmdMode->click();
    for (QWidget* w : std::initializer_list<QWidget*>{frame->Memo_Cmd, frame->Btn_Send, frame->Btn_SendFile,
                                                     frame->Btn_CmdClear})
        EXPECT_FALSE(w->isHidden()) << w->objectName().toStdString();
    EXPECT_EQ(frame->Memo_Reply->height(),
              group - frame->Memo_Cmd->height() - frame->Btn_Clear->height() - frame->Btn_Send->height() - 48);
    EXPECT_EQ(frame->Btn_Clear->y(), frame->Memo_Reply->y() + frame->Memo_Reply->height() + 8);

    frame->Btn_CmdMode->click();
    EXPECT_TRUE(frame->Memo_Cmd->isHidden());
    EXPECT_EQ(frame->Memo_Reply->height(), hiddenHeight);
    EXPECT_EQ(frame->Btn_Clear->y(), frame->Memo_Reply->y() + hiddenHeight + 8);
}

TEST_F(DoctorPage, ClearButtonsEmptyTheirMemos) {
    frame->Memo_Reply->appendPlainText("x");
    frame->Memo_Cmd->setPlainText("y");
    frame->Btn_ClearClick();
    frame->Btn_CmdClearClick();
    EXPECT_TRUE(frame->Memo_Reply->toPlainText().isEmpty());
    EXPECT_TRUE(frame->Memo_Cmd->toPlainText().isEmpty());
}

TEST_F(DoctorPage, DumpModeLeavesOnlyTheConsoleAndStatusUsable) {
    const Lines stayOn = {"Btn_Send",  "Btn_SendFile", "Btn_Clear",         "Btn_CmdClear",
                          "Btn_Dump",  "Btn_CmdMode",  "Memo_Cmd",          "Btn_PrinterStatus"};
    Lines turnedOff = {"Btn_PrinterConfig", "Btn_TphMileage", "Btn_DotTest",    "Btn_Buzzer",   "Btn_Cutter",
                       "Btn_AutoCal",       "Btn_Reflect",    "Btn_Transmissive", "Btn_CommTest", "Btn_FacDefault",
                       "Btn_ResetPrinter",  "Btn_IgnoreBAS",  "Btn_DumpToFile"};
    for (int n = 1; n <= 14; ++n) turnedOff.push_back("Btn_Customize_" + std::to_string(n));
    auto enabled = [&](const std::string& name) {
        QWidget* w = frame->findChild<QWidget*>(QString::fromStdString(name));
        return w && w->isEnabled();
    };

    frame->DumpModeOn = 1;
    frame->EnableControls(true);
    for (const std::string& name : stayOn) EXPECT_TRUE(enabled(name)) << name;
    for (const std::string& name : turnedOff) EXPECT_FALSE(enabled(name)) << name;

    frame->EnableControlsKeepDebug(true);
    EXPECT_TRUE(enabled("Btn_DumpToFile"));

    frame->DumpModeOn = 0;
    frame->EnableControls(false);
    for (const std::string& name : stayOn) EXPECT_FALSE(enabled(name)) << name;
    frame->EnableControls(true);
    for (const std::string& name : turnedOff) EXPECT_TRUE(enabled(name)) << name;
}

TEST_F(DoctorPage, ProgressCreepStepsOnTheClockAndFinishesAtTheTarget) {
    std::vector<int> shown;
    QObject::connect(frame->ggProgress, &QProgressBar::valueChanged, [&](int v) { shown.push_back(v); });
    frame->ggProgress->setMaximum(100);
    frame->ProgressPos = 5;
    frame->StartProgressCreep(150, 100);
    // Nothing moves until an interval has passed; then one step per tick.
    frame->ProcessTimerTimer();
    frame->ProcessTimerTimer();
    EXPECT_EQ(frame->ProgressPos, 7);
    frame->FinishProgress();
    EXPECT_EQ(frame->ProgressPos, 100);
    EXPECT_EQ(frame->ggProgress->value(), 100);
    EXPECT_FALSE(frame->ProcessTimer.Enabled());
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.front(), 5);
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
}

TEST_F(DoctorPage, LanguageTextsReachTheButtonsThatShowThem) {
    frame->SetLanguageText("BuzzerCaption", -1, "Summer");
    frame->SetLanguageText("DumpCaption", -1, "Ausgabe");
    frame->SetLanguageText("FactoryDefaultPrompt", -1, "Sicher?");
    EXPECT_EQ(frame->Btn_Buzzer->text(), "Summer");
    EXPECT_EQ(frame->LanguageText("DumpCaption", -1), "Ausgabe");
    EXPECT_EQ(frame->LanguageText("DumpSuffix", -1), " (OFF)");
    EXPECT_EQ(frame->FactoryDefaultPrompt, "Sicher?");
}

TEST_F(DoctorPage, CustomizeTabHiddenUntilShown) {
    EXPECT_FALSE(frame->IsCustomizeTabVisible());
    frame->SetCustomizeTabVisible(true);
    EXPECT_TRUE(frame->IsCustomizeTabVisible());
}

}  // namespace
