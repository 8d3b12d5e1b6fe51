#pragma once
// USB-disk writers for the font download files the loader page prepares: the bitmap soft font
// (rebuilt as glyph records behind two 512-entry tables) and the Asian font (block coding undone).
#include "pages/loader/udisk/clsUDisk.h"

#include <vector>

class clsUDiskSoftFont : public clsUDisk {
public:
    // name: the font ID, "V" followed by the letter.
    clsUDiskSoftFont(const std::string& source, const std::string& name);
};

// The Asian download file's header line.
struct __ASIAFONTPARAM {
    int Id = 0;
    std::string Name;
    int Width = 0;
    int Height = 0;
    int HalfWidthOffset = 0;
    int GlyphBytes = 0;
};

class clsUDiskAsiaFont : public clsUDisk {
public:
    clsUDiskAsiaFont(const std::string& source, const std::string& name);

    // Clears parts, then splits text at every delimiter (empty parts kept; an empty text gives
    // none). Returns the number of parts.
    static int SplitText(const std::string& delimiter, const std::string& text,
                         std::vector<std::string>& parts);
};
