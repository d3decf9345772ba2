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
    // The store is listed on a thread from the very start, beside the font, the bitmaps and the main window's
    // first steps, and that window's creation takes the listing. Under Wine any second thread makes the
    // process's first window slower to make, by about what a store of a few hundred files takes to list; a real
    // game folder of thousands of files takes far longer, and this way that time passes beside start-up
    // instead of after it.
    ListingAhead listing;
    tk::Application.initialize();
    tk::Application.Title = L"Tarrowin - Alpha";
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
