#pragma once
// What the diagnostics page makes of printer replies: the status and KEPL error tables, the
// status code of a reply, the firmware text of an identification reply, the media report of a
// sensing test, the judgement and timing texts of the communication test, and the splitting of
// a port description. GUI-free.
#include <string>
#include <vector>

namespace doctor {

// The table texts; "Unknown Status" for a code the table does not hold. Codes are compared as
// whole texts, exactly.
std::string StatusTableText(const std::string& code);
std::string KeplErrorTableText(const std::string& code);

// The status code of a "~S,CHECK" reply: trimmed of blanks and control characters; when it
// still holds a CR LF, the last of its CR LF-separated parts, trimmed the same way.
std::string StatusCodeOfReply(const std::string& reply);

// The log line for a status code under an emulation: exactly "KEPL" reads the KEPL error
// table, every other name the status table; the code follows in parentheses.
std::string StatusLine(const std::string& emulation, const std::string& code);

// The firmware text of an identification ("~B") reply: what follows "F/W :" up to, not
// including, the reply's last character, trimmed; empty without "F/W :".
std::string FirmwareFromIdentReply(const std::string& reply);

// The media report of a configuration reply: taken from the first blank-separated word holding
// "^Q" of the first line holding it, its values after "^Q" split at commas. Two values give the
// gap report, three the black-mark or continuous report; anything else (or no "^Q") none.
std::vector<std::string> MediaReport(const std::string& reply);

// The sensing mode line of a sensing test; empty for a sensor command that names none.
std::string SensingModeLine(const std::string& sensorCommand, const std::string& reply);

// A communication test passes when its trimmed reply is exactly two characters long.
bool CommTestPasses(const std::string& reply);

// Milliseconds with at least one integer digit and two decimals ("#0.00").
std::string FormatMs(double ms);

// A "name : number" port description split at its first colon, both pieces trimmed. The name
// may itself hold blanks ("COM5 (USB) : 9600"). Without a colon the second piece is empty.
void SplitPortDescription(const std::string& description, std::string& first, std::string& second);

}  // namespace doctor
