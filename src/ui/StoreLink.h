#pragma once
// The windows' side of the store's and the launch's hosts: messages and questions go to the dialog, a rebuilt
// list to the main window, the start of the game to launchCopy, and its end to the toolkit's application.
#include "launch/Launch.h"
#include "store/StoreHost.h"

// Installs the windows' hosts for the store and the launch; they stay harmless once the windows are gone.
void installWindowsHosts();
