// The printer simulator itself, driven over plain descriptors (no printer link involved), so the
// end-to-end tests can trust what it records and answers.
#include "tests/support/PrinterSimulator.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

using testsupport::PrinterSimulator;
using testsupport::Reply;
using testsupport::Rule;
using testsupport::TempDir;

namespace {

int64_t Ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Reads what arrives on fd until `until` holds for the collected text or timeoutMs passes.
// Each read's bytes are kept as one element of *reads when given.
std::string ReadFor(int fd, int timeoutMs, const std::function<bool(const std::string&)>& until,
                    std::vector<std::string>* reads = nullptr) {
    std::string got;
    int64_t end = Ms() + timeoutMs;
    while (!until(got)) {
        int left = static_cast<int>(end - Ms());
        if (left <= 0) break;
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, left) <= 0) continue;
        char b[4096];
        ssize_t n = ::read(fd, b, sizeof b);
        if (n <= 0) break;
        got.append(b, static_cast<size_t>(n));
        if (reads) reads->emplace_back(b, static_cast<size_t>(n));
    }
    return got;
}

std::string ReadExactly(int fd, size_t count, int timeoutMs = 30000) {
    return ReadFor(fd, timeoutMs, [&](const std::string& s) { return s.size() >= count; });
}

// Everything that arrives within a quiet period.
std::string ReadQuiet(int fd, int quietMs) {
    return ReadFor(fd, quietMs, [](const std::string&) { return false; });
}

// The expected bytes however long they take, then whatever else arrives within quietMs.
std::string ReadReplyThenQuiet(int fd, const std::string& expected, int quietMs) {
    std::string got = ReadExactly(fd, expected.size(), 30000);
    return got + ReadQuiet(fd, quietMs);
}

void WriteAll(int fd, const std::string& bytes) {
    ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
}

int OpenSlave(const std::string& path) { return ::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC); }

// The reader's stop rule: the marker, then a CR, then one more character.
bool EndsReadUntil(const std::string& text, const std::string& marker) {
    size_t at = text.find(marker);
    if (at == std::string::npos) return false;
    std::string after = text.substr(at + marker.size());
    if (after.empty()) return false;
    after.pop_back();
    return after.find('\r') != std::string::npos;
}

}  // namespace

// The built-in replies answer the identification and settings commands, and each one is
// complete in the sense of the marker its reader waits for, so reads end without idling out.
TEST(PrinterSimulator, DefaultRepliesOverPtyEndTheirReads) {
    // marker empty: the reader takes one chunk, so the whole reply is checked instead.
    struct Case { std::string sent; std::string marker; std::string mustHold; };
    const Case cases[] = {
        {"\r\n~B\r\n\r\n", "\r\n", PrinterSimulator::kIdentReply},
        {"\r\n~~INTERNALCOMMANDM5,24\r\n\r\n", "", PrinterSimulator::kEepromReply},
        {"\r\n^XSET,LCDTYPE,\r\n\r\n", "", PrinterSimulator::kLcdTypeReply},
        {"\r\n^XGET,CONFIG\r\n\r\n", "Code Page:", "^H10"},
        {"\r\n^XSET,NETCONFIG\r\n\r\n", "^Y", "^XCODEPAGE,14"},
        {"\r\n~S,OFFSETX\r\n\r\n", "\r\n", "0\r\n"},
        {"\r\n~S,OFFSETY\r\n\r\n", "\r\n", "0\r\n"},
        {"^XGET,LANGUAGE\r\n\r\n", "\r\n", "0\r\n"},
        {"^XGET,KEYBOARD\r\n\r\n", "\r\n", "0\r\n"},
    };
    PrinterSimulator sim;
    std::string slave = sim.StartPty();
    ASSERT_FALSE(slave.empty());
    int fd = OpenSlave(slave);
    ASSERT_GE(fd, 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sent);
        WriteAll(fd, c.sent);
        if (c.marker.empty()) {
            EXPECT_EQ(ReadExactly(fd, c.mustHold.size()), c.mustHold);
        } else {
            std::string reply = ReadFor(fd, 3000, [&](const std::string& s) { return EndsReadUntil(s, c.marker); });
            EXPECT_TRUE(EndsReadUntil(reply, c.marker)) << reply;
            EXPECT_NE(reply.find(c.mustHold), std::string::npos) << reply;
        }
        EXPECT_EQ(ReadQuiet(fd, 60), "");   // nothing more than the one reply
    }
    ::close(fd);
}

// Bytes are recorded exactly as received, chunk by chunk; lines are split at LF less one CR,
// empty lines dropped; a line split across writes is still one line.
TEST(PrinterSimulator, RecordsChunksStreamAndLines) {
    PrinterSimulator sim;
    sim.ClearRules();
    int fd = OpenSlave(sim.StartPty());
    ASSERT_GE(fd, 0);
    const std::vector<std::string> writes = {"\r\nAB", "C\r\n", std::string("\x00\xff\r", 3), "\n\n", "X\rY\n"};
    for (const auto& w : writes) {
        size_t before = sim.ReceivedBytes();
        WriteAll(fd, w);
        ASSERT_TRUE(sim.WaitForBytes(before + w.size()));
    }
    EXPECT_EQ(sim.Chunks(), writes);
    EXPECT_EQ(sim.Received(), "\r\nABC\r\n" + std::string("\x00\xff\r\n\nX\rY\n", 9));
    EXPECT_EQ(sim.Lines(), (std::vector<std::string>{"ABC", std::string("\x00\xff", 2), "X\rY"}));
    sim.ClearRecord();
    EXPECT_TRUE(sim.Chunks().empty());
    EXPECT_EQ(sim.ReceivedBytes(), 0u);
    ::close(fd);
}

// Scripting: the newest matching rule wins, limited rules run out, computed replies see the
// line, prefixes match, and a reply in several chunks arrives as separate reads after its delay.
TEST(PrinterSimulator, ScriptedRules) {
    PrinterSimulator sim;
    int fd = OpenSlave(sim.StartPty());
    ASSERT_GE(fd, 0);

    sim.OnLine("~B", Reply::Text("NEW\r\n"));
    Rule once;
    once.pattern = "~B";
    once.reply = Reply::Text("ONCE\r\n");
    once.times = 1;
    sim.AddRule(once);
    sim.OnPrefix("~S,OFFSETX,", Reply::Text("SET\r\n"));
    Rule echo;
    echo.match = testsupport::Match::Contains;
    echo.pattern = "ECHO";
    echo.respond = [](const std::string& line) { return Reply::Text("[" + line + "]\r\n"); };
    sim.AddRule(echo);
    sim.OnLine("SPLIT", Reply::Chunks({"ab", "cd", "ef"}, 80, 150));
    sim.OnLine("QUIET", Reply::None());

    struct Case { std::string sent; std::string reply; };
    const Case cases[] = {
        {"~B\r\n", "ONCE\r\n"},
        {"~B\r\n", "NEW\r\n"},
        {"~S,OFFSETX,-25\r\n", "SET\r\n"},
        {"~S,OFFSETX\r\n", "0\r\n\r\n"},          // the default still answers the plain query
        {"say ECHO now\r\n", "[say ECHO now]\r\n"},
        {"QUIET\r\n", ""},
        {"UNKNOWN\r\n", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sent);
        WriteAll(fd, c.sent);
        EXPECT_EQ(ReadReplyThenQuiet(fd, c.reply, 120), c.reply);
    }

    int64_t sent = Ms();
    WriteAll(fd, "SPLIT\r\n");
    std::vector<std::string> reads;
    std::string got = ReadFor(fd, 3000, [](const std::string& s) { return s.size() >= 6; }, &reads);
    EXPECT_EQ(got, "abcdef");
    EXPECT_EQ(reads, (std::vector<std::string>{"ab", "cd", "ef"}));
    EXPECT_GE(Ms() - sent, 150 + 2 * 80);
    ::close(fd);
}

// Replies to several lines of one write go out in the order of the lines.
TEST(PrinterSimulator, RepliesKeepTheOrderOfTheLines) {
    PrinterSimulator sim;
    sim.OnLine("SLOW", Reply::Text("1", 150));
    sim.OnLine("FAST", Reply::Text("2"));
    int fd = OpenSlave(sim.StartPty());
    ASSERT_GE(fd, 0);
    WriteAll(fd, "\r\n^XSET,LCDTYPE,\r\nSLOW\r\nFAST\r\n~B\r\n\r\n");
    std::string want = std::string(PrinterSimulator::kLcdTypeReply) + "12" + PrinterSimulator::kIdentReply;
    EXPECT_EQ(ReadExactly(fd, want.size()), want);
    ::close(fd);
}

// A symlink under a fixture device root reaches the simulator; a real file there is not
// replaced, and Stop removes the links it placed.
TEST(PrinterSimulator, LinksThePtyIntoAFixtureDevRoot) {
    TempDir dir;
    auto link = dir.Path() / "ttyUSB0";
    auto file = dir.Path() / "ttyS0";
    std::ofstream(file) << "keep";
    {
        PrinterSimulator sim;
        ASSERT_FALSE(sim.StartPty().empty());
        ASSERT_TRUE(sim.LinkPty(link.string()));
        ASSERT_TRUE(sim.LinkPty(link.string()));   // replacing its own link is fine
        EXPECT_FALSE(sim.LinkPty(file.string()));
        int fd = OpenSlave(link.string());
        ASSERT_GE(fd, 0);
        WriteAll(fd, "~B\r\n");
        EXPECT_EQ(ReadExactly(fd, std::strlen(PrinterSimulator::kIdentReply)), PrinterSimulator::kIdentReply);
        ::close(fd);
    }
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(link)));
    EXPECT_TRUE(std::filesystem::exists(file));
}

// TCP: each connection has its own line buffer and gets its own answers; the record tells the
// connections apart; dropping connections ends them at the host.
TEST(PrinterSimulator, TcpConnectionsAreAnsweredSeparately) {
    PrinterSimulator sim;
    int port = sim.StartTcp();
    ASSERT_GT(port, 0);
    int a = testsupport::ConnectLoopback(port), b = testsupport::ConnectLoopback(port);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    ASSERT_TRUE(sim.WaitForConnections(2));
    WriteAll(a, "~");
    ASSERT_TRUE(sim.WaitForBytes(1));
    WriteAll(b, "~~INTERNALCOMMANDM5,24\r\n");
    ASSERT_TRUE(sim.WaitForBytes(25));
    WriteAll(a, "B\r\n");
    EXPECT_EQ(ReadExactly(b, std::strlen(PrinterSimulator::kEepromReply)), PrinterSimulator::kEepromReply);
    EXPECT_EQ(ReadExactly(a, std::strlen(PrinterSimulator::kIdentReply)), PrinterSimulator::kIdentReply);
    auto rec = sim.Record();
    ASSERT_EQ(rec.size(), 3u);
    EXPECT_EQ(rec[0].source, testsupport::Source::Tcp);
    EXPECT_EQ(rec[0].connection, rec[2].connection);
    EXPECT_NE(rec[0].connection, rec[1].connection);

    sim.Send("HELLO");
    EXPECT_EQ(ReadExactly(a, 5), "HELLO");
    EXPECT_EQ(ReadExactly(b, 5), "HELLO");
    sim.DropConnections();
    char c;
    EXPECT_EQ(::read(a, &c, 1), 0);
    ::close(a);
    ::close(b);
}

// UDP search: the question gets the seven-line answer naming the TCP port; anything else is
// recorded but not answered; scripted datagrams replace the answer, an empty list is silence.
TEST(PrinterSimulator, AnswersTheSearchQuestion) {
    PrinterSimulator sim;
    int tcpPort = sim.StartTcp();
    int udpPort = sim.StartUdp();
    ASSERT_GT(udpPort, 0);
    int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(udpPort));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    auto ask = [&](const std::string& q) {
        ::sendto(fd, q.data(), q.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    };
    // The first `want` datagrams, however long the simulator takes, then any that follow
    // within quietMs.
    auto datagrams = [&](size_t want, int quietMs) {
        std::vector<std::string> got;
        for (;;) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, got.size() < want ? 30000 : quietMs) <= 0) return got;
            char b[1024];
            ssize_t n = ::recv(fd, b, sizeof b, 0);
            got.emplace_back(b, static_cast<size_t>(std::max<ssize_t>(n, 0)));
        }
    };

    ask("Where is Vorla Printer?");
    auto got = datagrams(1, 200);
    ASSERT_EQ(got.size(), 1u);
    const std::string& answer = got[0];
    std::vector<std::string> lines;
    for (size_t at = 0, crlf; (crlf = answer.find("\r\n", at)) != std::string::npos; at = crlf + 2)
        lines.push_back(answer.substr(at, crlf - at));
    ASSERT_EQ(lines.size(), 7u) << answer;
    EXPECT_EQ(answer.substr(answer.size() - 2), "\r\n");
    EXPECT_EQ(lines[0][0], 'P');
    EXPECT_GE(lines[3].size(), 12u);
    EXPECT_EQ(lines[4], std::to_string(tcpPort));
    EXPECT_EQ(lines[6].substr(6), "VR-310");

    ask("Where is Vorla Printer?\r\n");   // not the question: no terminator is sent with it
    EXPECT_TRUE(datagrams(0, 150).empty());

    sim.SetSearchDatagrams({"Xnoise", "P1", "P2"});
    ask("Where is Vorla Printer?");
    EXPECT_EQ(datagrams(3, 200), (std::vector<std::string>{"Xnoise", "P1", "P2"}));
    sim.SetSearchDatagrams({});
    ask("Where is Vorla Printer?");
    EXPECT_TRUE(datagrams(0, 150).empty());
    EXPECT_TRUE(sim.WaitForQuestions(4, 30000));
    EXPECT_EQ(sim.Questions().size(), 4u);
    ::close(fd);
}

// Holding the input makes the host's writes stall once the line is full; releasing it lets
// everything through in order, and a hold after a count stops exactly there. Unread replies can be thrown away. Unplugging makes the host's reads and writes fail at once.
TEST(PrinterSimulator, StallsAndUnplugs) {
    PrinterSimulator sim;
    sim.ClearRules();
    std::string slave = sim.StartPty();
    int fd = OpenSlave(slave);
    ASSERT_GE(fd, 0);
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    sim.HoldInput(true);
    std::string sent;
    for (int i = 0; i < 10000; ++i) {
        std::string block(512, static_cast<char>('a' + i % 26));
        ssize_t n = ::write(fd, block.data(), block.size());
        if (n < 0) {
            EXPECT_EQ(errno, EAGAIN);
            break;
        }
        sent.append(block, 0, static_cast<size_t>(n));
    }
    ASSERT_LT(sent.size(), 512u * 10000);   // the line filled up
    EXPECT_EQ(sim.ReceivedBytes(), 0u);
    sim.HoldInput(false);
    ASSERT_TRUE(sim.WaitForBytes(sent.size()));
    EXPECT_EQ(sim.Received(), sent);

    // Holding by itself after a count takes no byte past it, even from one waiting read.
    sim.HoldInput(true);
    const std::string more(100, 'z');
    ASSERT_EQ(::write(fd, more.data(), more.size()), static_cast<ssize_t>(more.size()));
    sim.HoldInputAfter(sent.size() + 40);
    sim.HoldInput(false);
    ASSERT_TRUE(sim.WaitForBytes(sent.size() + 40));
    EXPECT_EQ(sim.ReceivedBytes(), sent.size() + 40);
    sim.HoldInputAfter(0);
    sim.HoldInput(false);
    sent += more;
    ASSERT_TRUE(sim.WaitForBytes(sent.size()));
    EXPECT_EQ(sim.Received(), sent);

    sim.Send("stale");
    // Discard only once the bytes are on the line (the simulator sends from its own thread).
    pollfd ready{fd, POLLIN, 0};
    ASSERT_EQ(::poll(&ready, 1, 30000), 1);
    sim.DiscardUnread();
    EXPECT_EQ(ReadQuiet(fd, 100), "");

    sim.Unplug();
    char c;
    EXPECT_EQ(::write(fd, "x", 1), -1);
    EXPECT_LE(::read(fd, &c, 1), 0);
    // The line hung up. (Its name is not tried again: once freed, another process's new
    // pseudo-terminal may take the same number at once in a parallel run.)
    pollfd gone{fd, POLLOUT, 0};
    EXPECT_EQ(::poll(&gone, 1, 0), 1);
    EXPECT_TRUE(gone.revents & POLLHUP);
    ::close(fd);
}

// Stop returns even with replies still queued, may run twice, and a record file keeps the
// raw stream.
TEST(PrinterSimulator, StopsCleanlyAndWritesTheRecordFile) {
    TempDir dir;
    auto file = (dir.Path() / "rec.bin").string();
    PrinterSimulator sim;
    ASSERT_TRUE(sim.SetRecordFile(file));
    sim.SetKeepRecord(false);
    sim.OnLine("LATE", Reply::Text("x", 60000));
    int port = sim.StartTcp();
    int fd = testsupport::ConnectLoopback(port);
    ASSERT_GE(fd, 0);
    WriteAll(fd, "LATE\r\n\x01\x02");
    ASSERT_TRUE(sim.WaitForBytes(8));
    EXPECT_TRUE(sim.Chunks().empty());
    sim.Stop();
    sim.Stop();
    std::ifstream in(file, std::ios::binary);
    std::string saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(saved, "LATE\r\n\x01\x02");
    ::close(fd);
}

// The standalone program: prints its endpoint, answers only the replies it was given when the
// defaults are off, records the raw stream to a file and ends on SIGTERM.
TEST(PrinterSimProgram, ServesTcpRecordsAndStops) {
    // Programs are built into <build>/bin, tests into <build>/tests.
    const char* bin = std::getenv("MORVIN_TEST_BIN");
    const std::string program =
        (bin ? std::filesystem::path(bin) : std::filesystem::read_symlink("/proc/self/exe").parent_path() / "../bin") /
        "printer_sim";
    if (::access(program.c_str(), X_OK) != 0) GTEST_SKIP() << program << " is not built";
    TempDir dir;
    const std::string record = dir.File("rec.bin");
    int out[2];
    ASSERT_EQ(::pipe2(out, O_CLOEXEC), 0);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    std::vector<std::string> args = {program, "--tcp", "--no-defaults", "--reply", "HI=yo\\r\\n", "--record", record, "--quiet"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    ASSERT_EQ(posix_spawn(&pid, program.c_str(), &fa, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&fa);
    ::close(out[1]);
    std::string banner = ReadFor(out[0], 5000, [](const std::string& s) { return s.find('\n') != std::string::npos; });
    ::close(out[0]);
    int port = banner.rfind("tcp ", 0) == 0 ? std::atoi(banner.c_str() + 4) : 0;
    EXPECT_GT(port, 0) << banner;
    int fd = port > 0 ? testsupport::ConnectLoopback(port) : -1;
    if (fd >= 0) {
        WriteAll(fd, "HI\r\n~B\r\n");
        EXPECT_EQ(ReadReplyThenQuiet(fd, "yo\r\n", 300), "yo\r\n");
        ::close(fd);
    }
    ::kill(pid, SIGTERM);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(TempDir::Read(record), "HI\r\n~B\r\n");
}
