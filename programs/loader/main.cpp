// MorvinLoader: the loader tool. Its own start-up set-up is in shell/StartupLoader.cpp.
#include "shell/ProgramEntry.h"

int main(int argc, char** argv) { return RunTool(TTool::Loader, argc, argv); }
