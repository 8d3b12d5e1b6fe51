#pragma once
// The printer's memory directory ("~MDIR" reply) as the loader page's tree shows it, and the
// delete commands for objects picked in that tree. Plain C++: the page only puts the texts
// into its widgets.
#include <array>
#include <string>
#include <vector>

namespace loaderdir {

// The nine roots of the tree, by position; their texts never change.
inline constexpr int kRootCount = 9;
inline constexpr std::array<const char*, kRootCount> kRootTexts = {
    "Label", "Graphic", "Soft Font", "Asian Font", "True Type Font", "TTF Table", "DBF", "Text", "Memory"};
inline constexpr int kMemoryRoot = 8;

// The children of every root after reading one directory reply.
using Listing = std::array<std::vector<std::string>, kRootCount>;

// Splits the reply at every CR LF and sorts each line under the root of the first kind
// token it contains; the first line with "KB free" and no token goes under "Memory".
Listing ParseDirectoryReply(const std::string& reply);

// Tree text of one directory line: the name, "   (", the size and " KB)".
std::string FormatDirectoryLine(std::string line, const std::string& token);

// The delete command (ending in CR LF) for the tree node text under the root text; empty
// when the node names nothing that can be deleted.
std::string DeleteCommandFor(const std::string& rootText, const std::string& nodeText);

}  // namespace loaderdir
