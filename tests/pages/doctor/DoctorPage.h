#pragma once
// A diagnostics page whose printer is the scripted fake port, on the fake clock, with the
// application's boxes and file dialogs answered by the test.
#include "gui/FileDialogs.h"
#include "gui/GuiText.h"
#include "pages/doctor/TXeDoctorFrame.h"
#include "printer/TGlobalData.h"
#include "printer/VorlaPrinter.h"
#include "tests/support/BoxRecorder.h"
#include "tests/support/FakePort.h"
#include "tests/support/TestApplication.h"
#include "tests/support/TestClock.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

inline QApplication& DoctorTestApp() { return testsupport::TestApplication("doctor_page_tests"); }

// The lines of a memo, as the user reads them.
inline std::vector<std::string> MemoLines(const QPlainTextEdit* memo) {
    std::vector<std::string> lines;
    if (memo->document()->isEmpty()) return lines;
    for (const QString& line : memo->toPlainText().split('\n')) lines.push_back(FromQ(line));
    return lines;
}

// A report of `count` numbered lines, each `width` bytes with its CR LF ("Dot 17 OK....").
inline std::string NumberedLines(size_t count, size_t width, const std::string& stem = "Line ") {
    std::string text;
    text.reserve(count * width);
    for (size_t i = 0; i < count; ++i) {
        std::string line = stem + std::to_string(i) + " ";
        line.resize(width - 2, '.');
        text += line + "\r\n";
    }
    return text;
}

// The text split at its CR LF pairs, as the log shows it (a final CR LF starts no line).
inline std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t from = 0;
    for (size_t at; (at = text.find("\r\n", from)) != std::string::npos; from = at + 2)
        lines.push_back(text.substr(from, at - from));
    if (from < text.size()) lines.push_back(text.substr(from));
    return lines;
}

// Queues the bytes as reply chunks of `size` bytes, each readable `delayMs` after the one before.
inline void ReplyInChunks(testsupport::FakePort& port, const std::string& bytes, size_t size, int delayMs = 0) {
    for (size_t at = 0; at < bytes.size(); at += size) port.Reply(bytes.substr(at, size), delayMs);
}

// Answers every file dialog with a path (empty: the user cancels).
struct DialogAnswer {
    explicit DialogAnswer(std::string path) : chosen(std::move(path)) {
        SetFileDialogHook([this](QFileDialog&, std::string& out) {
            ++shown;
            out = chosen;
            return !chosen.empty();
        });
    }
    ~DialogAnswer() { SetFileDialogHook(nullptr); }
    std::string chosen;
    int shown = 0;
};

// The printers the tests use: a parallel port (reads whole chunks) and a serial port (reads
// byte by byte while waiting for replies).
inline const char* const kParallelName = "LPT1";
inline const char* const kSerialName = "COM3";

inline void MakeParallelCurrent() {
    LastConnectionRecord record;
    record.Kind = 1;
    record.PortNumber = 0;
    SetLastConnection(record);
}

inline void MakeSerialCurrent(int baud = 9600) {
    LastConnectionRecord record;
    record.Kind = 2;
    record.Name = kSerialName;
    record.BaudRate = baud;
    SetLastConnection(record);
}

// A fresh page under emulation "Auto" whose current printer is the parallel port.
inline std::unique_ptr<TXeDoctorFrame> NewPage() {
    DoctorTestApp();
    GlobalData.Emulation = "Auto";
    MakeParallelCurrent();
    return std::make_unique<TXeDoctorFrame>();
}

class DoctorPage : public ::testing::Test {
protected:
    void SetUp() override { frame = NewPage(); }

    std::vector<std::string> Log() const { return MemoLines(frame->Memo_Reply); }

    testsupport::TestClock clock;
    testsupport::FakePort port;
    std::unique_ptr<TXeDoctorFrame> frame;
    testsupport::BoxRecorder boxes;
};
