#pragma once
// Rules of the device lists and the network search that read outside text.
#include <cstddef>
#include <string>

// Entry of the COM list for a device's friendly name: "USB Serial Port (COM5)" gives "COM5".
// Empty when the name does not contain "COM", "(COM" and a ")" after it.
std::string ComEntryFromFriendlyName(const std::string& friendlyName);

// The TCP port line of a search answer, looked for only within the count bytes received:
// the text between the fourth and fifth CR LF, where the scan steps 14 bytes at the third
// CR LF (over the pair and the first 12 bytes of line 4). The line is cut to 9 characters.
// False when the answer has no such line or it is not a decimal number, so an answer never
// lends a port to another answer's address.
bool ParseSearchAnswerPort(const char* data, size_t count, std::string& port);
