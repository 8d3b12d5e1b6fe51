// MorvinUpdate: the update tool.
#include "shell/ProgramEntry.h"

int main(int argc, char** argv) { return RunTool(TTool::Update, argc, argv); }
