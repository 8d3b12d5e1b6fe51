#pragma once
// TCP connection of the socket port kind, and the UDP side of the broadcast search.
#include <cstdint>
#include <string>

// An IPv4 socket address as the search keeps it (address and port in host byte order).
struct SocketAddressV4 {
    uint32_t Address = 0;
    uint16_t Port = 0;
};

class WgSocket {
public:
    WgSocket();
    ~WgSocket();
    WgSocket(const WgSocket&) = delete;
    WgSocket& operator=(const WgSocket&) = delete;

    static bool Startup();
    static void Cleanup();
    static bool IsLocalHost(const char* host);

    bool Connect(const std::string& host, int port);
    void Disconnect();
    bool IsConnected() const;
    bool Send(const char* bytes, int length);
    bool Receive(char* buffer, int size, int& count);

    bool BindUdp(int localPort);
    bool Broadcast(const char* text, int port);
    int ReceiveFrom(char* buffer, int size, std::string& sender);
    bool IsUdpOpen() const;
    void CloseUdp();

    int TcpSocket = -1;
    int UdpSocket = -1;
    SocketAddressV4 LastSender{};
    int32_t LastSenderLength = 16;
};
