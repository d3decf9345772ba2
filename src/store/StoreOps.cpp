#include "store/StoreOps.h"

#include "launch/Launch.h"
#include "store/CopyList.h"
#include "store/FileSystem.h"
#include "store/NameFile.h"
#include "ui/Dialog.h"

void createCopy(const std::wstring& folderName, const std::wstring& displayName, const std::wstring& descr) {
    const std::wstring folder = joinPath(storeFolder(), folderName);
    // The command refused taken names already; this only catches a folder made meanwhile.
    if (folderExists(folder)) return;
    if (!createFolder(folder)) {
        showDialog(L"BŁĄD: Nie można utworzyć katalogu dla nowej kopii gry.", wtMessage);
        return;
    }
    writeNameFile(joinPath(folder, L"name"), displayName, descr);
    refreshList(true);

    if (showDialog(L"Czy chcesz teraz uruchomić grę w celu zainstalowania jej w nowo utworzonym katalogu?",
                   wtQuestion) != resultYes)
        return;
    // Looked up afresh rather than through the selection: the new copy is launched whatever tile is selected.
    const int index = copyList->find(storeFolder(), folderName);
    if (index == -1) {
        showDialog(L"BŁĄD: Nie można odnaleźć kopii gry na liście.", wtMessage);
        return;
    }
    launchCopy(index);
}

void writeCopyInfo(const std::wstring& folder, const std::wstring& displayName, const std::wstring& descr) {
    writeNameFile(withTrailingBackslash(folder) + L"name", displayName, descr);
    refreshList(true);
}
