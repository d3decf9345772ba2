/*
 * Enters the program through runTarrowin, whose result becomes the exit code.
 */
#include "ui/Startup.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) { return runTarrowin(); }
