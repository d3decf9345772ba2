#include "store/StoreOps.h"

#include "store/CopyList.h"
#include "store/FileSystem.h"
#include "store/NameFile.h"
#include "store/StoreHost.h"

void createCopy(TMCList& copyList, const std::wstring& folderName, const std::wstring& displayName,
                const std::wstring& descr) {
    const std::wstring folder = joinPath(storeFolder(), folderName);
    // The command refused taken names already; this only catches a folder made meanwhile.
    if (folderExists(folder)) return;
    if (!createFolder(folder)) {
        storeHost().ask(L"BŁĄD: Nie można utworzyć katalogu dla nowej kopii gry.", Prompt::Message);
        return;
    }
    writeNameFile(joinPath(folder, L"name"), displayName, descr);
    refreshList(copyList, true);

    if (!storeHost().ask(
            L"Czy chcesz teraz uruchomić grę w celu zainstalowania jej w nowo utworzonym katalogu?",
            Prompt::Question))
        return;
    // Looked up afresh rather than through the selection: the new copy is launched whatever tile is selected.
    const int index = copyList.find(storeFolder(), folderName);
    if (index == -1) {
        storeHost().ask(L"BŁĄD: Nie można odnaleźć kopii gry na liście.", Prompt::Message);
        return;
    }
    storeHost().launch(copyList, index);
}

void writeCopyInfo(TMCList& copyList, const std::wstring& folder, const std::wstring& displayName,
                   const std::wstring& descr) {
    writeNameFile(withTrailingBackslash(folder) + L"name", displayName, descr);
    refreshList(copyList, true);
}
