// MorvinConfig: the configuration tool. Its own start-up set-up comes with the configuration page.
#include "shell/ProgramEntry.h"

int main(int argc, char** argv) { return RunTool(TTool::Config, argc, argv); }
