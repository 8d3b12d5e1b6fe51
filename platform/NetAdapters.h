#pragma once
// Local IPv4 network adapters (getifaddrs), for the adapter choice of the printer search.
#include <string>
#include <vector>

namespace platform {

struct NetAdapter {
    std::string Name;      // interface name ("eth0")
    std::string Address;   // first IPv4 address of the interface, dotted ("192.168.1.20")
};

// One entry per interface that is up, is not loopback and has an IPv4 address, in the
// system's order; an interface with several addresses is listed once, with its first.
std::vector<NetAdapter> ListNetAdapters();

// Name of the interface (loopback included) that holds the dotted address; empty when no
// local interface does.
std::string InterfaceForAddress(const std::string& address);

}  // namespace platform
