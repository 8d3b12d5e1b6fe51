#pragma once
// A printer at the far end of a pseudo-terminal, a TCP listener on 127.0.0.1 and a UDP search
// responder. It runs on its own thread, records every chunk it receives exactly as received,
// splits the byte stream into command lines and answers them with scripted replies.
//
// Typical use:
//   testsupport::PrinterSimulator sim;              // default replies loaded
//   std::string slave = sim.StartPty();             // or sim.StartTcp() / sim.StartUdp()
//   sim.OnLine("~B", testsupport::Reply::Text("\r\nBOOT 1.00 F/W :VR-310 G2.005\r\n"));  // per test
//   ... drive the printer link ...
//   sim.WaitForLine("~B");
//   EXPECT_EQ(sim.Received(), "\r\n~B\r\n\r\n");
//
// Rules added later win over earlier ones (and over the defaults). Every wait of the simulator
// is bounded, and Stop() (also run by the destructor) joins the thread.
//
// Time: on its own the simulator times replies, gaps and pacing on the real clock. Connected to
// a TestClock (clock.Connect(sim)) it times them on that clock instead, and the clock lets it
// deliver whatever is due before the code under test sees the time move on.
#include "tests/support/TestClock.h"

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

// Where a chunk came from.
enum class Source { Pty, Tcp };

struct ReceivedChunk {
    Source source;
    int connection;      // 0 for the pty; 1, 2, ... for TCP connections in the order accepted
    std::string bytes;
};

// What the printer writes back: each chunk with its own write, the first after delayMs, the
// others gapMs apart. A gap of a few milliseconds or more makes the host see separate chunks.
struct Reply {
    std::vector<std::string> chunks;
    int delayMs = 0;
    int gapMs = 0;
    // Hang up once the last chunk went: the pty's master is closed (the cable pulled), a TCP
    // connection is closed by the printer.
    bool hangUpAfter = false;

    static Reply Text(std::string bytes, int delayMs = 0);
    static Reply Chunks(std::vector<std::string> chunks, int gapMs = 30, int delayMs = 0);
    static Reply None();   // the line is swallowed without an answer
    // As a serial line delivers it: one byte at a time, a byte's time (10 bits) apart.
    static Reply AtBaud(const std::string& bytes, int baud);
    // As a UART with a small FIFO delivers it: bursts of burstBytes, gapMs apart.
    static Reply Bursts(const std::string& bytes, size_t burstBytes, int gapMs);
    // The first `cut` bytes of the reply, then the line hangs up.
    static Reply HangUpAfter(const std::string& bytes, size_t cut);
};

enum class Match { Equals, StartsWith, Contains };

// A command line the printer answers. A line is the text between LF bytes, less one CR
// before the LF; empty lines are never matched.
struct Rule {
    Match match = Match::Equals;
    std::string pattern;
    Reply reply;
    // When set, builds the reply from the received line (runs on the simulator's thread).
    std::function<Reply(const std::string& line)> respond;
    int times = -1;        // answers left; -1 for no limit. A used-up rule stops matching.
};

// The answer to the UDP search question, seven lines each ended by CR LF.
struct SearchAnswer {
    std::string first = "PRINTER";                 // must begin with 'P'
    std::string alias = "VorlaSim";
    std::string usbSerial = "SIM00001";
    std::string line4 = "IP Address: 127.0.0.1";   // the reader skips its first 12 bytes
    int tcpPort = 0;                                // 0: the simulator's TCP port (9100 without one)
    std::string line6 = "Gateway: 127.0.0.1";
    std::string modelLine = "Model:VR-310";        // the model stands from the 7th character

    std::string Build(int defaultTcpPort) const;
};

class PrinterSimulator : public ClockPeer {
public:
    static constexpr const char* kSearchQuestion = "Where is Vorla Printer?";

    // Default replies of a healthy printer in its native command language.
    // Replies read until their next CR LF begin with one, so such a read ends with the reply.
    static constexpr const char* kIdentReply = "\r\nVR-310 G2.005\r\n";
    static constexpr const char* kEepromReply = "EEPROM[24]=104\r\n";
    static constexpr const char* kLcdTypeReply = "LCD Type[1]\r\n";
    static const std::string& ConfigReply();      // answer to ^XGET,CONFIG; last line "Code Page: 850"
    static const std::string& NetConfigReply();   // answer to ^XSET,NETCONFIG; last item "^Y..."
    // The offset, LCD-language and keyboard queries are answered "0\r\n\r\n": the empty line
    // ends a read until the CR LF after the value's own.

    PrinterSimulator();
    ~PrinterSimulator() override;
    PrinterSimulator(const PrinterSimulator&) = delete;
    PrinterSimulator& operator=(const PrinterSimulator&) = delete;

    // Endpoints; each may be started once, before or after the others. The thread starts with
    // the first endpoint.
    // A raw-mode pseudo-terminal; returns the slave's path (empty on failure).
    std::string StartPty();
    // Places a symlink at linkPath (replacing one that is there) pointing to the pty slave,
    // e.g. <fixture dev root>/ttyUSB0 so that "COM33" reaches the simulator. Removed by Stop().
    bool LinkPty(const std::string& linkPath);
    // TCP listener; port 0 picks a free port. Returns the port, 0 on failure.
    int StartTcp(const std::string& address = "127.0.0.1", int port = 0);
    // UDP search responder; returns the bound port, 0 on failure.
    int StartUdp(const std::string& address = "127.0.0.1", int port = 0);
    // Stops the thread, closes every descriptor, removes the links. Safe to call twice.
    void Stop();

    std::string PtyPath() const;
    int TcpPort() const;
    int UdpPort() const;

    // Replies.
    void AddRule(Rule rule);
    void OnLine(const std::string& line, Reply reply);        // a line equal to `line`
    void OnPrefix(const std::string& prefix, Reply reply);    // a line starting with `prefix`
    void ClearRules();                                         // drops the defaults too
    void LoadDefaultRules();

    // Search: the datagrams sent back to each question (default: one SearchAnswer). An empty
    // list makes the printer silent; other datagrams (not beginning with 'P', two answers, a
    // cut answer) test the reader.
    void SetSearchAnswer(const SearchAnswer& answer, int delayMs = 0);
    void SetSearchDatagrams(std::vector<std::string> datagrams, int delayMs = 0);

    // Sends bytes unasked to the pty and to every TCP connection.
    void Send(const std::string& bytes);
    // While held, the simulator reads nothing: the host's writes fill the line and stall.
    // Holds TCP connections too: the printer accepts and never reads. The hold takes effect
    // before the call returns: no byte is read after it, even by a read the thread was about
    // to make.
    void HoldInput(bool hold);
    // Holds input by itself once `bytes` in all have arrived (0: never), reading no byte past
    // them, so a test can act at that point of a transfer however fast the host writes.
    void HoldInputAfter(size_t bytes);
    // How the line hands every reply over from now on: in bursts of burstBytes, gapMs apart
    // (1 byte and a byte's time at a baud rate for a serial line). 0 bytes: as scheduled.
    void SetLinePacing(size_t burstBytes, int gapMs);
    // Receive buffer of TCP connections accepted from now on (0: the system's). A small one
    // makes a held connection fill after a few kilobytes.
    void SetTcpReceiveBuffer(int bytes);
    // A line that never falls silent (another device talking, a peer that streams): from now
    // on `bytes` go out again and again, gapMs apart (0: as fast as the host takes them), to the
    // pty and every TCP connection, besides the replies. totalLimit (0: none) ends the stream
    // after that many bytes were queued in all, so a host that never stops reading cannot fill
    // the test's memory. An empty text stops the stream.
    void StreamWithoutEnd(const std::string& bytes, int gapMs = 0, size_t totalLimit = 0);
    // Pulls the cable: closes the pty master, so the slave's reads and writes fail.
    void Unplug();
    // Throws away what the simulator sent that the host has not read yet (the pty keeps it
    // across the host's close and reopen, as the simulator holds the line open).
    void DiscardUnread();
    // Closes every accepted TCP connection (the listener stays).
    void DropConnections();
    // Appends every received chunk to a file (the raw stream). Empty path: no file.
    bool SetRecordFile(const std::string& path);
    // Keeps chunks and lines in memory (default). Off for large transfers: only the byte count
    // and the record file are kept.
    void SetKeepRecord(bool keep);

    // What arrived.
    std::vector<std::string> Chunks() const;
    std::vector<ReceivedChunk> Record() const;
    std::string Received() const;                  // the whole stream, pty and TCP in arrival order
    size_t ReceivedBytes() const;                  // counted even when the record is not kept
    std::vector<std::string> Lines() const;        // complete non-empty command lines, in order
    std::vector<std::string> Questions() const;    // UDP datagrams received
    int Connections() const;                       // TCP connections accepted so far
    void ClearRecord();

    // Bounded waits (real time) for what the host sent.
    bool WaitForBytes(size_t count, int timeoutMs = 5000) const;
    bool WaitForLine(const std::string& line, int timeoutMs = 5000) const;
    bool WaitForQuestions(size_t count, int timeoutMs = 5000) const;
    bool WaitForConnections(int count, int timeoutMs = 5000) const;
    // Waits until the stream received so far ends with `tail`.
    bool WaitForStreamEnd(const std::string& tail, int timeoutMs = 5000) const;

    // ClockPeer: what the test clock asks of the simulator it times.
    int64_t NextDueMs() override;
    void DeliverDue(int64_t now) override;
    void AttachClock(TestClock* clock) override;

private:
    struct State;
    std::unique_ptr<State> s_;
    std::thread thread_;
    void EnsureThread();
    int StartSocket(bool stream, const std::string& address, int port);
    void Run();
};

// A plain TCP connection to 127.0.0.1:port (blocking, close-on-exec); -1 when refused.
int ConnectLoopback(int port);

}  // namespace testsupport
