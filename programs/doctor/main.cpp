// MorvinDoctor: the diagnostics tool. Its own start-up set-up is in shell/StartupDoctor.cpp.
#include "shell/ProgramEntry.h"

int main(int argc, char** argv) { return RunTool(TTool::Doctor, argc, argv); }
