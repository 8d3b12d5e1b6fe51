/*
 * Defines the global main-window pointer, null until a main window sets it.
 */
#include "gui/MainFormServices.h"

TMainFormServices* MainForm = nullptr;
