#pragma once
// USB-disk writers for labels, text files, graphics, databases and TrueType downloads. Each is
// built from (source file path, object name); the caller then saves it.
#include "pages/loader/udisk/clsUDisk.h"

// Label command file, cut before its last "E" (the end of the last format).
class clsUDiskLabel : public clsUDisk {
public:
    clsUDiskLabel(const std::string& source, const std::string& name);
};

// Text file, unchanged.
class clsUDiskTxt : public clsUDisk {
public:
    clsUDiskTxt(const std::string& source, const std::string& name);
};

// 1-bit Windows bitmap, rows inverted and masked at the right edge, padded to even lengths.
class clsUDiskBmp : public clsUDisk {
public:
    clsUDiskBmp(const std::string& source, const std::string& name);
};

// DBF or CSV database, unchanged (a CSV file is saved with SaveCsvToFile).
class clsUDiskDBF : public clsUDisk {
public:
    clsUDiskDBF(const std::string& source, const std::string& name);
};

// TrueType font or table download file: the bytes after its "~H,TTF" line. The object name is
// built from that line; the one given is not used.
class clsUDiskTTF : public clsUDisk {
public:
    clsUDiskTTF(const std::string& source, const std::string& name);
};
