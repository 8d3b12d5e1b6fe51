/*
 * Walks the system's interface address list once per call and hands each IPv4 entry, with its
 * address already in dotted text, to a callback that may stop the walk. ListNetAdapters keeps the
 * first address of each interface that is up and not loopback, while InterfaceForAddress stops at
 * the first entry whose text matches. Nothing is kept between calls.
 */
#include "platform/NetAdapters.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

namespace platform {

namespace {

template <class Fn> void ForEachIPv4(Fn&& fn) {
    ifaddrs* all = nullptr;
    // When the list cannot be read, the callback never runs: an empty list or an empty name.
    if (getifaddrs(&all) != 0) return;
    for (ifaddrs* a = all; a; a = a->ifa_next) {
        if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET || !a->ifa_name) continue;
        char text[INET_ADDRSTRLEN] = {};
        const auto* sin = reinterpret_cast<const sockaddr_in*>(a->ifa_addr);
        if (!inet_ntop(AF_INET, &sin->sin_addr, text, sizeof text)) continue;
        // A false return ends the walk; the break still leads to freeifaddrs.
        if (!fn(*a, std::string(text))) break;
    }
    freeifaddrs(all);
}

}  // namespace

std::vector<NetAdapter> ListNetAdapters() {
    std::vector<NetAdapter> list;
    ForEachIPv4([&](const ifaddrs& a, const std::string& address) {
        if (!(a.ifa_flags & IFF_UP) || (a.ifa_flags & IFF_LOOPBACK)) return true;
        for (const auto& known : list)
            if (known.Name == a.ifa_name) return true;
        list.push_back({a.ifa_name, address});
        return true;
    });
    return list;
}

std::string InterfaceForAddress(const std::string& address) {
    std::string name;
    ForEachIPv4([&](const ifaddrs& a, const std::string& text) {
        if (text != address) return true;
        name = a.ifa_name;
        return false;
    });
    return name;
}

}  // namespace platform
