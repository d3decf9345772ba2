#include "ui/StoreLink.h"

#include "store/CopyList.h"
#include "ui/Dialog.h"
#include "ui/MainWindow.h"

namespace {

class WindowsHost final : public TStoreHost, public TLaunchHost {
  public:
    bool ask(const std::wstring& text, Prompt prompt) override {
        if (!Form2) return false;
        return showDialog(text, prompt == Prompt::Question ? wtQuestion : wtMessage) == resultYes;
    }

    // Only the main window's own list is shown and selected in; another one (a test's) concerns no window.
    void listChanged(const TMCList& list, bool repaint) override {
        if (Form1 && &list == &Form1->copyList) Form1->listChanged(repaint);
    }

    void launch(TMCList& list, int index) override { launchCopy(list, index); }

    HWND ownerWindow() override { return Form1 ? Form1->handle() : nullptr; }

    void quit() override { tk::Application.terminate(); }
};

WindowsHost windowsHost;

} // namespace

void installWindowsHosts() {
    installStoreHost(&windowsHost);
    installLaunchHost(&windowsHost);
}
