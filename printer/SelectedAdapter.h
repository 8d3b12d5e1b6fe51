#pragma once
// The network adapter the broadcast printer search binds to: "Default Adapter" (any local
// address) or the dotted IPv4 address of a local adapter. The main window's choice mirrors
// into it; WgSocket::BindUdp reads it. Safe to use from any thread.
#include <string>

extern const char* const kDefaultAdapter;   // "Default Adapter"

std::string GetSelectedAdapter();
void SetSelectedAdapter(const std::string& adapter);
