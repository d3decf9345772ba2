/*
 * Creates the main window, tears it down and passes the toolkit's window events on to the form's
 * own handlers. createMainWindow publishes the form to the application only once its window
 * exists, and destroyMainWindow withdraws it before freeing it. In between, FormCreate fills the
 * list, builds the buttons and makes the paint buffers, which FormDestroy releases again.
 */
#include "ui/MainWindow.h"

#include "store/CopyList.h"
#include "store/FileSystem.h"
#include "ui/Dialog.h"
#include "ui/MainLayout.h"
#include "ui/Resources.h"

std::unique_ptr<TForm1> Form1;

void TForm1::FormCreate() {
    // Placed before anything is shown: the dialog centres itself over this window.
    setPosition(tk::screenWidth() / 2 - width() / 2, tk::screenHeight() / 2 - height() / 2);
    bottomBarHeight = 80;

    const std::wstring store = storeFolder();
    // A failure is only reported; the window is still built.
    if (!folderExists(store) && !createFolder(store))
        showDialog(L"BŁĄD: Nie można utworzyć folderu na kopie gry.", wtMessage);

    setCaption(tk::Application.Title);

    try {
        refreshList(copyList, false);
    } catch (const std::exception& e) {
        // The window must still open and work with whatever the refresh listed before it stopped.
        tk::Application.showException(e);
    }

    mainButtons = std::make_unique<TMCButtons>();
    mainButtons->useBitmapsOf(resources_);
    // The captions stand in the order of the commands, commandAdd to commandBrowse, so both must
    // change together.
    for (const wchar_t* caption : {L"Dodaj", L"Kopiuj", L"Edytuj", L"Usuń", L"Przejdź do folderu"})
        mainButtons->add(caption, 0, 0);

    currentPage = 1;
    drag.lastDragPage = 1;
    tileBuffer = std::make_unique<tk::TBitmap>();
    backBuffer = std::make_unique<tk::TBitmap>();
}

void TForm1::FormDestroy() {
    // The thread making parts ahead must end before the bitmaps and caches below are freed.
    waitForParts();
    resources_.releaseBitmaps();
    backBuffer.reset();
    tileBuffer.reset();
    copyList.clear();
    mainButtons.reset();
    releasePaintCache();
    resources_.removeFont();
}

void releaseShared(TResources& resources) {
    resources.releaseBitmaps();
    // Even when this run registered no font, this tries to withdraw the one at the temporary path.
    resources.removeFont();
}

void TForm1::FormCloseQuery(bool& CanClose) {
    // Plays asynchronously, so closing does not wait for the sound.
    resources_.playClick();
    CanClose = true;
}

void TForm1::onCreate() { FormCreate(); }
void TForm1::onDestroy() { FormDestroy(); }
void TForm1::onPaint() { paint(PaintScope::Resend); }
void TForm1::onResize() { FormResize(); }
void TForm1::onCanResize(int newWidth, int newHeight, bool& resize) {
    FormCanResize(newWidth, newHeight, resize);
}
SIZE TForm1::minTrackSize() const { return SIZE{452, 350}; }
void TForm1::onMouseDown(tk::MouseButton button, int x, int y) { FormMouseDown(button, x, y); }
void TForm1::onMouseMove(int x, int y) { FormMouseMove(x, y); }
void TForm1::onMouseUp(tk::MouseButton button, int x, int y) { FormMouseUp(button, x, y); }
void TForm1::onMouseWheel(int delta) { FormMouseWheel(delta); }
void TForm1::onKeyDown(WORD key) { FormKeyDown(key); }
void TForm1::onDblClick() { FormDblClick(); }
void TForm1::onCloseQuery(bool& canClose) { FormCloseQuery(canClose); }
// With the capture gone no release will come, so the drag ends here as a release would end it.
void TForm1::onCaptureLost() { FormMouseUp(tk::MouseButton::Left, 0, 0); }

void createMainWindow(TResources& resources) {
    Form1 = std::make_unique<TForm1>(resources);
    Form1->create(tk::FrameStyle::Sizeable, 801, 464);
    tk::Application.MainForm = Form1.get();
    tk::Application.OnActivate = [] {
        if (Form1) Form1->ApplicationEvents1Activate();
    };
}

void destroyMainWindow() {
    if (!Form1) return;
    // Cleared first, so an activation during teardown cannot reach the form.
    tk::Application.OnActivate = nullptr;
    Form1->destroy();
    // MainForm does not own the form and would dangle after the reset.
    if (tk::Application.MainForm == Form1.get()) tk::Application.MainForm = nullptr;
    Form1.reset();
}
