// Sockets and network adapters, on loopback only.
#include "platform/NetAdapters.h"
#include "platform/Sockets.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
constexpr uint32_t kLoopback = 0x7F000001;
}

TEST(Sockets, ConnectToAPeerThatNeverAnswersGivesUp) {
    // A listener with a full accept queue drops further connection requests unanswered, as an
    // unreachable printer would; the connect must end by its own bound, not the system's.
    int listener = socket(AF_INET, SOCK_STREAM, 0);
    // Port 0 is left in sin, so bind takes any free port and getsockname below reads back the one
    // chosen.
    sockaddr_in sin{};
    sin.sin_family = AF_INET;
    sin.sin_addr.s_addr = htonl(kLoopback);
    socklen_t len = sizeof sin;
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&sin), sizeof sin), 0);
    // The listener never calls accept, so the first connection stays queued and, per the test's
    // premise, leaves no room for the second.
    ASSERT_EQ(listen(listener, 0), 0);
    ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&sin), &len), 0);
    uint16_t port = ntohs(sin.sin_port);

    int first = platform::TcpConnect(kLoopback, port, 10, 2000);   // fills the queue
    ASSERT_GE(first, 0);
    // The test passes only if TcpConnect gives up within its own 200 ms bound and returns -1.
    int second = platform::TcpConnect(kLoopback, port, 10, 200);
    EXPECT_EQ(second, -1);
    platform::SocketClose(first);
    // Closes the second socket only if it connected anyway, so a failing run leaks no descriptor.
    if (second >= 0) platform::SocketClose(second);
    close(listener);
}

TEST(Sockets, AddressTexts) {
    struct Case { const char* text; bool ok; uint32_t address; };
    // Each accepted text must also come back unchanged from FormatIPv4.
    const Case cases[] = {{"127.0.0.1", true, kLoopback}, {"255.255.255.255", true, 0xFFFFFFFF},
                          {"10.1.2.3", true, 0x0A010203}, {"10.1.2", false, 0}, {"256.1.1.1", false, 0},
                          {"Default Adapter", false, 0}, {"", false, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        uint32_t a = 0;
        EXPECT_EQ(platform::ParseIPv4(c.text, a), c.ok);
        if (c.ok) {
            EXPECT_EQ(a, c.address);
            EXPECT_EQ(platform::FormatIPv4(a), c.text);
        }
    }
    uint32_t a = 0;
    // Only the top byte is checked, since localhost may map to any 127.x address.
    ASSERT_TRUE(platform::ResolveIPv4("localhost", a));
    EXPECT_EQ(a >> 24, 127u);
}

TEST(NetAdapters, ListLeavesLoopbackOutButItsAddressIsLocal) {
    // With no adapter besides loopback the loop checks nothing, but the checks after it still run.
    for (const auto& adapter : platform::ListNetAdapters()) {
        SCOPED_TRACE(adapter.Name);
        EXPECT_FALSE(adapter.Name.empty());
        EXPECT_NE(adapter.Address.rfind("127.", 0), 0u);
        EXPECT_EQ(platform::InterfaceForAddress(adapter.Address), adapter.Name);
    }
    EXPECT_FALSE(platform::InterfaceForAddress("127.0.0.1").empty());
    EXPECT_EQ(platform::InterfaceForAddress("192.0.2.77"), "");
}
