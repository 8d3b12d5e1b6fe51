// MorvinLoader: the loader tool. Its own start-up set-up comes with the loader page.
#include "shell/ProgramEntry.h"

int main(int argc, char** argv) { return RunTool(TTool::Loader, argc, argv); }
