// MorvinDoctor: the diagnostics tool. Its own start-up set-up comes with the diagnostics page.
#include "shell/ProgramEntry.h"

int main(int argc, char** argv) { return RunTool(TTool::Doctor, argc, argv); }
