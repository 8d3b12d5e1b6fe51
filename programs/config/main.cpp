// MorvinConfig: the configuration tool. Its own start-up set-up is in shell/StartupConfig.cpp.
#include "shell/ProgramEntry.h"

int main(int argc, char** argv) { return RunTool(TTool::Config, argc, argv); }
