#include "ui/Startup.h"

int runTarrowin() { return 0; }
