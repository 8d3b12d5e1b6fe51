#pragma once
// The diagnostics page: a reply log, a command console, fourteen custom command buttons and
// the buttons of the printer tests and service commands (status and error codes, cutter,
// calibration, print head, buzzer, dump mode and capture, communication timing).
#include "gui/LanguageTextHolder.h"
#include "gui/FileDialogs.h"

#include <QFrame>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QGroupBox;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QWidget;
class ThreadSaveToFile;
class VorlaPrinter;

// A timer of the page, measured on the platform clock and run by the page's own waits, so
// tests on a fake clock see it fire without real time passing.
class TClockTimer {
public:
    int Interval = 1000;
    bool Enabled() const { return enabled_; }
    // Enabling (again) restarts the interval.
    void SetEnabled(bool enabled);
    // True once for every interval that has passed while enabled.
    bool Due();

private:
    bool enabled_ = false;
    int64_t startMs_ = 0;
};

class TXeDoctorFrame : public QFrame, public TLanguageTextHolder {
    Q_OBJECT
public:
    explicit TXeDoctorFrame(QWidget* parent = nullptr);
    ~TXeDoctorFrame() override;

    // The page's own printer object; every exchange reopens the current printer on it.
    static VorlaPrinter& UnitPrinter();

    // Table texts of a status code, followed by the suffix.
    static std::string StatusText(const std::string& code, const std::string& suffix);
    static std::string KeplErrorText(const std::string& code, const std::string& suffix);

    std::string QueryEmulation();
    void EnableControls(bool enable);
    void EnableControlsKeepDebug(bool enable);
    void ReceiveReplies(int idleMs);
    void ToggleCommandArea();
    void StartProgressCreep(int intervalMs, int target);
    void FinishProgress();
    void RunSensingTest(const std::string& sensorCommand);
    // Shows or hides the "Customize" tab (the custom buttons' loader decides).
    void SetCustomizeTabVisible(bool visible);
    bool IsCustomizeTabVisible() const;

    // True while an exchange of the page runs; true while a dump capture runs.
    bool IsBusy() const { return busy_; }
    bool IsCapturing() const { return DebugCapturing; }
    // The window is closing: a capture still running ends here, while the window still shows
    // (the page's destructor shows no box). Its file is written and the printer is left in its
    // dump mode; when the file cannot be written, the box names the file that keeps what was
    // captured.
    void EndCaptureAtClose();

    // Language texts kept in members.
    void SetLanguageText(const std::string& member, int entry, const std::string& text) override;
    std::string LanguageText(const std::string& member, int entry) const override;

public slots:
    void Btn_ClearClick();
    void Btn_SendClick();
    void Btn_SendFileClick();
    void Btn_CmdClearClick();
    void Btn_CmdModeClick();
    void Btn_Customize_Click(QObject* sender);
    void ProcessTimerTimer();
    void tmrTimeOutTimer();
    void Btn_PrinterStatusClick();
    void Btn_CutterClick();
    void Btn_AutoCalClick();
    void Btn_ReflectClick();
    void Btn_TransmissiveClick();
    void Btn_PrinterConfigClick();
    void Btn_TphMileageClick();
    void Btn_DotTestClick();
    void Btn_BuzzerClick();
    void Btn_DumpClick();
    void Btn_CommTestClick();
    void Btn_FacDefaultClick();
    void Btn_ResetPrinterClick();
    void Btn_IgnoreBASClick();
    void Btn_DumpToFileClick();

public:
    // Components, in the order of the form.
    QGroupBox* GroupBox2 = nullptr;
    QPlainTextEdit* Memo_Cmd = nullptr;
    QPushButton* Btn_Clear = nullptr;
    QPushButton* Btn_Send = nullptr;
    QPushButton* Btn_SendFile = nullptr;
    QProgressBar* ggProgress = nullptr;
    QPlainTextEdit* Memo_Reply = nullptr;
    TClockTimer ProcessTimer;
    QTabWidget* PgCtrl = nullptr;
    QWidget* Tab_Default = nullptr;
    QPushButton* Btn_PrinterConfig = nullptr;
    QPushButton* Btn_TphMileage = nullptr;
    QPushButton* Btn_DotTest = nullptr;
    QPushButton* Btn_Buzzer = nullptr;
    QPushButton* Btn_Cutter = nullptr;
    QPushButton* Btn_Dump = nullptr;
    QPushButton* Btn_CmdMode = nullptr;
    QPushButton* Btn_AutoCal = nullptr;
    QPushButton* Btn_Reflect = nullptr;
    QPushButton* Btn_Transmissive = nullptr;
    QPushButton* Btn_CommTest = nullptr;
    QPushButton* Btn_PrinterStatus = nullptr;
    QPushButton* Btn_FacDefault = nullptr;
    QPushButton* Btn_ResetPrinter = nullptr;
    QWidget* Tab_Customize = nullptr;
    std::vector<QPushButton*> Btn_Customize;   // Btn_Customize_1 ... Btn_Customize_14, Tag 0 ... 13
    TClockTimer tmrTimeOut;
    QPushButton* Btn_CmdClear = nullptr;
    QPushButton* Btn_IgnoreBAS = nullptr;
    QPushButton* Btn_DumpToFile = nullptr;
    TLazyFileDialog mSaveDialog{this, "mSaveDialog", QFileDialog::AcceptSave};

    // Own fields.
    int DumpModeOn = 0;
    int ProgressPos = 0;
    int ProgressTarget = 0;
    std::string BuzzerCaption;
    std::string DumpCaption;
    std::string DumpSuffix;
    std::vector<std::string> CustomCommands;
    std::string FactoryDefaultPrompt;
    bool TimedOut = false;

    // Capture state.
    // The TCP port on which a network printer sends its dump (4900); tests point it elsewhere.
    static int DumpNetPort;
    std::unique_ptr<ThreadSaveToFile> CaptureThread;
    bool DebugCapturing = false;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void LayOutGroup();
    void AddReplyLine(const std::string& text);
    // Replaces the log lines that the last AddReplyLine added.
    void ReplaceLastReplyLine(const std::string& text);
    void PumpMessages();
    // True once the user has left the running exchange by closing the window.
    static bool Leaving();
    void NetworkPause();
    void SetBarPosition(int position);
    void EndProgress();
    void SendAndReceive(const std::string& command, bool networkPause);
    void SendFireAndForget(const std::string& command);
    std::vector<QPushButton*> TestButtons() const;
    void StartCapture();
    void StopCapture();
    // Stops the capture's worker and waits for its file; the message when the file was not
    // written, else empty.
    std::string FinishCapture();

    bool busy_ = false;
    int lastEntryBlock_ = 0;   // the memo block where the last log entry starts
    int buttonHeight_ = 0;   // of the page's buttons; room for a caption on two lines
};
