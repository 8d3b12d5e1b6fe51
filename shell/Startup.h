#pragma once
// What the model name in a printer's identification text tells the configuration tool.
#include <string>

// The window's design caption; each tool's start-up replaces it by the tool's code name.
inline constexpr char kDesignWindowCaption[] = "Tabrino Utility For Vorla Printer";

// The model has a display with a language and password choice.
bool ModelHasDisplay(const std::string& model);
// The model offers the KPOS emulation.
bool ModelOffersKpos(const std::string& model);
