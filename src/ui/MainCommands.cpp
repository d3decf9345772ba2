// The commands of the five main buttons. Each talks to the user only through Form2 and changes the store only
// through createCopy, writeCopyInfo, the dialog's tasks and refreshList.
#include "launch/Launch.h"
#include "store/CopyList.h"
#include "store/DirUtil.h"
#include "store/FileSystem.h"
#include "store/StoreOps.h"
#include "ui/Dialog.h"
#include "ui/MainWindow.h"

#include <optional>
#include <string>

namespace {

const wchar_t* const kNothingEnteredAdd = L"Nic nie wpisano. Dodawanie kopii gry nie będzie kontynuowane.";

// The three texts a new copy is made from, each as typed (not trimmed).
struct NewCopyTexts {
    std::wstring folderName;
    std::wstring displayName;
    std::wstring descr;
};

// One opening of the input window; nullopt when the user cancelled.
std::optional<std::wstring> askText(const std::wstring& prompt) {
    if (showDialog(prompt, wtInput) == resultNo) return std::nullopt;
    return Form2->Edit1.text();
}

bool isFreeFolderName(const std::wstring& name) {
    // "." and ".." name folders that always exist in the store, so they count as taken here. A name Windows
    // would shorten or give to a device would make or reach another folder than the one typed.
    return isValidDirName(name) && windowsKeepsDirName(name) && !folderExists(joinPath(storeFolder(), name));
}

// The folder-name passes, then the display name and the description, shared by "Dodaj" and "Kopiuj".
// nullopt: the command ends (any message has already been shown).
std::optional<NewCopyTexts> askNewCopyTexts(const std::wstring& descrPrompt) {
    NewCopyTexts texts;
    for (;;) {
        std::optional<std::wstring> name = askText(L"Podaj nazwę dla KATALOGU nowej kopii gry:");
        if (!name) return std::nullopt;
        if (name->empty()) {
            showDialog(kNothingEnteredAdd, wtMessage);
            return std::nullopt;
        }
        if (isFreeFolderName(*name)) {
            texts.folderName = std::move(*name);
            break;
        }
        if (showDialog(L"Katalog o nazwie \"" + *name +
                           L"\" już istnieje lub jest ona nie prawidłowa. Czy chcesz wybrać inną nazwę?",
                       wtQuestion) != resultYes)
            return std::nullopt;
        // The pass ends with the name tested again: one that has become free while the question was up
        // ends the command quietly rather than being taken without a fresh look at it.
        if (isFreeFolderName(*name)) return std::nullopt;
    }

    std::optional<std::wstring> displayName = askText(L"Podaj nazwę WYŚWIETLANĄ dla nowej kopii gry:");
    if (!displayName) return std::nullopt;
    if (displayName->empty()) {
        showDialog(kNothingEnteredAdd, wtMessage);
        return std::nullopt;
    }
    texts.displayName = std::move(*displayName);

    // "Anuluj" does not stop the command here: the description is whatever the box held. A quit request is no
    // answer at all, so nothing half-typed is written because of it.
    showDialog(descrPrompt, wtInput);
    if (tk::Application.terminated()) return std::nullopt;
    texts.descr = Form2->Edit1.text();
    return texts;
}

std::wstring copyFolderOf(const MCDir& entry) {
    return joinPath(entry.dirPath, entry.dirName);
}

} // namespace

// The selected entry, read only when needed: a refresh between prompts may have rebuilt the list. nullptr
// when nothing is selected or the selection no longer names an entry (a refresh that stopped with an error
// can leave the list empty).
const MCDir* TForm1::selectedEntry() const {
    if (!hasSelection || selectedIndex < 1 || selectedIndex > copyList.ItemsCount) return nullptr;
    return &copyList.Items[static_cast<std::size_t>(selectedIndex - 1)];
}

void TForm1::commandAdd() {
    std::optional<NewCopyTexts> texts = askNewCopyTexts(L"Podaj OPIS dla nowej kopii (lub zostaw puste):");
    if (!texts) return;
    createCopy(copyList, texts->folderName, texts->displayName, texts->descr);
}

void TForm1::commandCopy() {
    const wchar_t* const selectFirst = L"Najpierw zaznacz kopię gry, którą chcesz skopiować.";
    if (!selectedEntry()) {
        showDialog(selectFirst, wtMessage);
        return;
    }
    std::optional<NewCopyTexts> texts =
        askNewCopyTexts(L"Podaj OPIS dla nowej kopii gry (lub zostaw puste):");
    if (!texts) return;

    const MCDir* entry = selectedEntry();
    if (!entry) {
        showDialog(selectFirst, wtMessage);
        return;
    }
    const std::wstring name = entry->Name;
    DialogTask task;
    task.taskFromDefault = selectedIndex == 1;
    task.taskTarget = texts->folderName;
    task.taskSource = task.taskFromDefault ? joinPath(entry->dirPath, L".minecraft") : copyFolderOf(*entry);

    if (showTask(L"Czy na pewno chcesz skopiować \"" + name + L"\"?", task, ptCopy) == resultNo) return;
    refreshList(copyList, true);
    // Also after a copy that did not get every file: what arrived is a copy and gets its own name file. A
    // folder the task did not make (one of that name appeared meanwhile) is another copy's and keeps its own.
    if (!task.taskTargetMade) return;
    writeCopyInfo(copyList, joinPath(storeFolder(), texts->folderName), texts->displayName, texts->descr);
}

void TForm1::commandEdit() {
    // The default entry's texts live in the store's own 0default folder, so editing it needs no list entry: it
    // works even after a refresh that stopped on an error left the list short.
    const bool editsDefault = hasSelection && selectedIndex == 1;
    if (!editsDefault && !selectedEntry()) {
        showDialog(L"Najpierw zaznacz kopię gry, którą chcesz edytować.", wtMessage);
        return;
    }
    std::optional<std::wstring> displayName = askText(L"Podaj nazwę WYŚWIETLANĄ dla tej kopii gry:");
    if (!displayName) return;
    if (displayName->empty()) {
        showDialog(L"Nic nie wpisano. Edycja nie będzie kontynuowana.", wtMessage);
        return;
    }
    showDialog(L"Podaj OPIS dla tej kopii gry (lub zostaw puste):", wtInput);
    if (tk::Application.terminated()) return;
    const std::wstring descr = Form2->Edit1.text();

    // The default entry's texts live in the store, never in the user's own APPDATA.
    if (selectedIndex == 1) {
        writeCopyInfo(copyList, joinPath(storeFolder(), L"0default"), *displayName, descr);
        return;
    }
    const MCDir* entry = selectedEntry();
    if (!entry) {
        showDialog(L"Najpierw zaznacz kopię gry, którą chcesz edytować.", wtMessage);
        return;
    }
    writeCopyInfo(copyList, copyFolderOf(*entry), *displayName, descr);
}

void TForm1::commandDelete() {
    // The refusal for the default entry reads no list entry, so it holds for a list a failed refresh left short.
    if (hasSelection && selectedIndex == 1) {
        showDialog(L"Usunięcie głównej kopii gry jest nie dozwolone.", wtMessage);
        return;
    }
    const MCDir* entry = selectedEntry();
    if (!entry) {
        showDialog(L"Najpierw zaznacz kopię gry, którą chcesz usunąć.", wtMessage);
        return;
    }
    const std::wstring question = L"Czy na pewno chcesz usunąć \"" + entry->Name + L"\"?";
    DialogTask task;
    task.taskSource = copyFolderOf(*entry);
    showTask(question, task, ptDelete);
    // Whatever the answer: after a "Nie" the list is still rebuilt from disk.
    refreshList(copyList, true);
}

void TForm1::commandBrowse() {
    const MCDir* entry = selectedEntry();
    if (!entry) {
        showDialog(L"Najpierw zaznacz kopię gry, której katalog chcesz przeglądać.", wtMessage);
        return;
    }
    const std::wstring folder = joinPath(copyFolderOf(*entry), L".minecraft");
    if (folderExists(folder)) {
        const std::int32_t result = shellOpen(handle(), folder);
        if (result > 32) return;
        showDialog(L"BŁĄD: Przy próbie otwarcia folderu kopii gry wystąpił błąd: ." + shellErrorText(result),
                   wtMessage);
        return;
    }
    // A copy that has never been started has no .minecraft yet; a bigger one has lost it.
    if (entry->Size > 0)
        showDialog(L"BŁĄD: Nie odnaleziono katalogu wybranej kopii gry.", wtMessage);
    else
        showDialog(L"Aby przeglądać folder kopii gry musisz ją co najmniej raz uruchomić.", wtMessage);
}
