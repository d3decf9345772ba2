#pragma once
// The windows' side of the store's host: the store's messages and questions go to the dialog, its rebuilt
// list to the main window, and the launch's start of the game to launchCopy.
#include "store/StoreHost.h"

TStoreHost& windowsStoreHost();
