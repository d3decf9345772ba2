// The store at its edges, through the program's own commands: a copy that cannot be deleted whole stays
// listed, a delete never reaches past a link, a copy that could not read a folder says so, and a folder
// whose name Win32 shortens is never taken for another copy.
#include <gtest/gtest.h>

#include "DialogDriver.h"
#include "ProgramFixture.h"
#include "TempTree.h"

#include "store/CopyList.h"
#include "store/FileSystem.h"
#include "ui/Dialog.h"
#include "ui/MainWindow.h"

#include <windows.h>

#include <map>
#include <string>

namespace {

const wchar_t* const kDeleteFailed = L"BŁĄD: Z jakiegoś powodu nie udało się usunąć wszystkich plików.";
const wchar_t* const kDeleted = L"Kopia gry została usunęta.";
const wchar_t* const kCopyFailed =
    L"BŁĄD: Nie udało się skopiować wszystkich plików. Ta kopia gry może nie działać poprawnie.";
constexpr std::int64_t kMB = 1024 * 1024;

bool underWine() {
    return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

// A folder can be listed from here; false when its enumeration cannot start.
bool readable(const std::wstring& folder) {
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return false;
    FindClose(find);
    return true;
}

class StoreEdges : public ProgramTest {
  protected:
    void SetUp() override {
        useAppData(L"appdata");
        tree.makeFile(L"appdata/.minecraft/options.txt", 100);
        tree.makeFile(L"minecrafts/0default/name", std::string("Domy\x9clny\r\nopis\r\n"));
        startProgram();
    }

    void makeCopy(const std::wstring& dirName, const std::string& nameFile,
                  const std::map<std::wstring, std::int64_t>& files = {}) {
        tree.makeFile(L"minecrafts/" + dirName + L"/name", nameFile);
        for (const auto& [rel, size] : files)
            tree.makeFile(L"minecrafts/" + dirName + L"/" + rel, size);
    }

    int indexOf(const std::wstring& dirName) const { return Form1->copyList.find(store, dirName); }

    void select(const std::wstring& dirName) {
        refreshList(Form1->copyList, false);
        const int index = indexOf(dirName);
        ASSERT_GT(index, 0) << toUtf8(dirName);
        Form1->hasSelection = true;
        Form1->selectedIndex = index + 1;
    }

    // "Usuń" on the selected copy, answered "Tak", then "OK" on the message it ends with.
    void deleteSelected(const std::wstring& question, const std::wstring& outcome) {
        DialogScript script;
        script.next(pressKey(VK_RETURN), textIs(question)).later(textIs(outcome), pressKey(VK_RETURN));
        Form1->commandDelete();
        EXPECT_TRUE(script.done()) << toUtf8(script.failure());
    }

    // "Kopiuj" of the selected copy into a new folder, answered through to the message it ends with.
    void copySelected(const std::wstring& sourceName, const std::wstring& target,
                      const std::wstring& outcome) {
        DialogScript script;
        script.next(typeText(target), textIs(L"Podaj nazwę dla KATALOGU nowej kopii gry:"))
            .next(typeText(L"Nowa"), textIs(L"Podaj nazwę WYŚWIETLANĄ dla nowej kopii gry:"))
            .next(typeText(L""), textIs(L"Podaj OPIS dla nowej kopii gry (lub zostaw puste):"))
            .next(pressKey(VK_RETURN), textIs(L"Czy na pewno chcesz skopiować \"" + sourceName + L"\"?"))
            .later(textIs(outcome), pressKey(VK_RETURN));
        Form1->commandCopy();
        EXPECT_TRUE(script.done()) << toUtf8(script.failure());
    }
};

// The game still running on the copy holds a file in its .minecraft, which the walk meets before the name
// file; the copy stays listed with what is left, and a second "Usuń" once the file is free ends the job.
TEST_F(StoreEdges, AFailedDeleteKeepsTheTileUntilASecondDeleteRemovesTheRest) {
    makeCopy(L"kraina", "Kraina\r\nopis\r\n",
             {{L".minecraft/options.txt", 100},
              {L".minecraft/saves/w/level.dat", 100},
              {L".minecraft/launcher_log.txt", kMB + kMB / 2}});
    select(L"kraina");
    {
        HeldFile held(store + L"\\kraina\\.minecraft\\launcher_log.txt");
        ASSERT_TRUE(held.held());
        deleteSelected(L"Czy na pewno chcesz usunąć \"Kraina\"?", kDeleteFailed);
        const int index = indexOf(L"kraina");
        ASSERT_GT(index, 0) << "the copy is still listed";
        EXPECT_EQ(Form1->copyList.Items[index].Name, L"Kraina");
        EXPECT_EQ(Form1->copyList.Items[index].Size, 1);
        EXPECT_TRUE(pathExists(store + L"\\kraina\\.minecraft\\launcher_log.txt"));
    }
    select(L"kraina");
    deleteSelected(L"Czy na pewno chcesz usunąć \"Kraina\"?", kDeleted);
    EXPECT_FALSE(pathExists(store + L"\\kraina"));
    EXPECT_EQ(indexOf(L"kraina"), -1);
}

// Under Wine a call that would remove a folder link acts on its target, and an empty target would go; the
// links are left there and the delete says it failed. Elsewhere the links themselves go.
TEST_F(StoreEdges, DeleteNeverTouchesTheFoldersLinksInTheCopyPointTo) {
    tree.makeDir(L"elsewhere/empty");
    tree.makeFile(L"elsewhere/full/world/level.dat", 300);
    tree.makeFile(L"elsewhere/full/notes.txt", 30);
    makeCopy(L"kraina", "Kraina\r\n", {{L".minecraft/options.txt", 100}});
    ASSERT_TRUE(makeUnixSymlink(store + L"\\kraina\\.minecraft\\pusty", tree.path(L"elsewhere/empty")));
    ASSERT_TRUE(makeUnixSymlink(store + L"\\kraina\\.minecraft\\saves", tree.path(L"elsewhere/full")));
    const auto fullBefore = listTree(tree.path(L"elsewhere/full"));
    select(L"kraina");

    deleteSelected(L"Czy na pewno chcesz usunąć \"Kraina\"?", underWine() ? kDeleteFailed : kDeleted);

    EXPECT_TRUE(folderExists(tree.path(L"elsewhere/empty")));
    EXPECT_TRUE(listTree(tree.path(L"elsewhere/empty")).empty());
    EXPECT_EQ(listTree(tree.path(L"elsewhere/full")), fullBefore);
    EXPECT_EQ(readFile(tree.path(L"elsewhere/full/world/level.dat")), patternContent(300));
    EXPECT_EQ(indexOf(L"kraina") > 0, underWine()) << "listed exactly while something of it is left";
}

// As root the Unix side reads a folder of mode 000 anyway; then this case says so and the held folder below
// shows the same fault in a way root cannot pass by.
TEST_F(StoreEdges, CopyOfAFolderMadeUnreadableOnTheUnixSideEndsWithTheFailure) {
    makeCopy(L"zrodlo", "Zrodlo\r\n",
             {{L".minecraft/options.txt", 10}, {L".minecraft/saves/w/level.dat", 10}});
    const std::string saves = wineToUnix(store + L"\\zrodlo\\.minecraft\\saves");
    ASSERT_FALSE(saves.empty()) << "needs Wine's Unix side";
    ASSERT_TRUE(runUnix({"/bin/chmod", "000", saves}));
    const bool locked = !readable(store + L"\\zrodlo\\.minecraft\\saves");
    if (locked) {
        select(L"zrodlo");
        copySelected(L"Zrodlo", L"nowa", kCopyFailed);
    }
    ASSERT_TRUE(runUnix({"/bin/chmod", "755", saves}));
    if (!locked) GTEST_SKIP() << "this Unix user reads a folder of mode 000 (root); see the held folder case";
}

TEST_F(StoreEdges, CopyOfAFolderAnotherProgramHoldsEndsWithTheFailure) {
    makeCopy(L"zrodlo", "Zrodlo\r\n",
             {{L".minecraft/options.txt", 10}, {L".minecraft/saves/w/level.dat", 10}});
    HeldFile held(store + L"\\zrodlo\\.minecraft\\saves");
    ASSERT_TRUE(held.held());
    ASSERT_FALSE(readable(store + L"\\zrodlo\\.minecraft\\saves"));
    select(L"zrodlo");
    copySelected(L"Zrodlo", L"nowa", kCopyFailed);
}

// X. made on the Unix side: Win32 would read its name file from X and delete X for it.
TEST_F(StoreEdges, AFolderEndingInADotIsNotListedAndDeletingItsNamesakeLeavesIt) {
    makeCopy(L"X", "Iks\r\n", {{L".minecraft/options.txt", 10}});
    const std::string dotted = wineToUnix(store) + "/X.";
    ASSERT_TRUE(runUnix({"/bin/sh", "-c", "mkdir -p \"$1/.minecraft\" && printf 'Kropka\\r\\n' > \"$1/name\"",
                         "sh", dotted}));
    select(L"X");
    EXPECT_EQ(Form1->copyList.ItemsCount, 2) << "the default entry and X";
    deleteSelected(L"Czy na pewno chcesz usunąć \"Iks\"?", kDeleted);
    EXPECT_EQ(indexOf(L"X"), -1);
    EXPECT_TRUE(runUnix({"/usr/bin/test", "-f", dotted + "/name"}));
    EXPECT_TRUE(runUnix({"/usr/bin/test", "-d", dotted + "/.minecraft"}));
    EXPECT_EQ(Form1->copyList.ItemsCount, 1);
}

} // namespace
