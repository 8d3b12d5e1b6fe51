/*
 * Lists a folder's entries without "." and ".." in string order; a folder that cannot be opened
 * gives the same empty list as an empty one.
 */
#include "platform/DirNames.h"

#include <algorithm>
#include <dirent.h>

namespace platform {

std::vector<std::string> ListDirNames(const std::string& dir) {
    std::vector<std::string> names;
    DIR* d = opendir(dir.c_str());
    if (!d) return names;
    while (dirent* e = readdir(d)) {
        std::string name = e->d_name;
        if (name != "." && name != "..") names.push_back(std::move(name));
    }
    closedir(d);
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace platform
