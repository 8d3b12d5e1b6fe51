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
