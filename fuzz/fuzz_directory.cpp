// The loader's memory directory reply: the tree texts and the delete command of every node.
#include "fuzz/FuzzSupport.h"
#include "pages/loader/LoaderDirectory.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const loaderdir::Listing listing = loaderdir::ParseDirectoryReply(fuzzing::Bytes(data, size));
    for (int root = 0; root < loaderdir::kRootCount; ++root)
        for (const std::string& node : listing[root]) loaderdir::DeleteCommandFor(loaderdir::kRootTexts[root], node);
    return 0;
}
