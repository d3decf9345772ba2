#include "ui/Startup.h"

#include "store/CopyList.h"
#include "ui/Dialog.h"
#include "ui/MainWindow.h"
#include "ui/Resources.h"
#include "ui/StoreLink.h"
#include "ui/toolkit/Window.h"

int runTarrowin() {
    TResources resources;
    return runTarrowin(resources);
}

int runTarrowin(TResources& resources) {
    tk::Application.initialize();
    tk::Application.Title = L"Tarrowin - Alpha";
    // The store is listed on a thread while the font, the bitmaps and the windows are made, and the main
    // window's creation takes that listing. Under Wine a thread started before the process's first window
    // makes that window's creation slower than a short listing takes, so the dialog's window, still hidden
    // and empty, is made first.
    makeDialogWindow(resources);
    ListingAhead listing;
    // The font comes first: building a button set measures its captions in it.
    resources.installFont();
    resources.loadBitmaps();
    // The dialog exists before the main window's creation, which can report only through it, and so do the
    // hosts that lead the store's and the launch's messages to it.
    createDialog(resources);
    installWindowsHosts();
    createMainWindow(resources);
    // Without a main window there is nothing to run, but everything made so far is still released.
    const bool mainWindowMade = Form1 && Form1->handle();
    if (mainWindowMade) {
        Form1->show();
        tk::Application.run();
    }
    // The program is ending: an activation while the windows go must not start a refresh, whose messages
    // would wait for an answer nobody can give any more.
    tk::Application.OnActivate = nullptr;
    destroyDialog();
    // The main window's destruction releases the bitmaps and the font; a window that never existed cannot.
    destroyMainWindow();
    if (!mainWindowMade) releaseShared(resources);
    tk::Application.finish();
    return 0;
}
