// The store at its edges, through the program's own commands: a copy that cannot be deleted whole stays
// listed, a delete never reaches past a link, a copy that could not read a folder says so, and a folder
// whose name Win32 shortens is never taken for another copy.
#include <gtest/gtest.h>

#include "DialogDriver.h"
#include "ProgramFixture.h"
#include "TempTree.h"

#include "store/CopyList.h"
#include "store/DirUtil.h"
#include "store/FileSystem.h"
#include "ui/Dialog.h"
#include "ui/MainWindow.h"

#include <windows.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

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

namespace {

const wchar_t* const kCopied = L"Kopia gry została utworzona.";

// Another program (a second Tarrowin, a sync tool) making minecrafts\<name> with a name file of its own, at
// a chosen moment of a task: the folder-entry seam runs at every entry a walk or a count meets, and this one
// acts at the entry it is armed for.
struct OtherProgram {
    static inline const TempTree* tree = nullptr;
    static inline std::wstring folder;    // relative to the tree
    static inline int entriesToWait = -1; // -1: not armed
    static inline bool madeIt = false;
    static inline int entriesSeen = 0;

    static void seam(DirEntry&) {
        ++entriesSeen;
        if (entriesToWait < 0 || entriesToWait-- > 0) return;
        entriesToWait = -1;
        const std::wstring path = tree->path(folder);
        if (!CreateDirectoryW(path.c_str(), nullptr)) return; // the task's own is there already
        madeIt = true;
        HANDLE file = CreateFileW((path + L"\\name").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        const char content[] = "Cudza kopia\r\nnie rusza\xe6\r\n";
        DWORD written = 0;
        WriteFile(file, content, sizeof content - 1, &written, nullptr);
        CloseHandle(file);
    }
};

// The folder of that name can appear while the task counts its source, before the task makes the folder:
// then it is the other program's, the task fails and writes nothing into it. Once the task has made it (an
// ordinary copy's walk; the default entry's folder, made before its count), the other program cannot.
TEST_F(StoreEdges, AFolderOfTheNewNameAppearingDuringTheTaskIsNeverWrittenInto) {
    makeCopy(L"zrodlo", "Zrodlo\r\nopis\r\n",
             {{L".minecraft/options.txt", 10}, {L".minecraft/saves/w/level.dat", 10}});
    const std::wstring sources[] = {store + L"\\zrodlo", appData + L"\\.minecraft"};
    struct Case {
        const char* name;
        const wchar_t* source; // "." for the default entry
        const wchar_t* sourceName;
        bool duringTheWalk; // else during the task's count of its source
        bool otherWins;
    };
    const Case cases[] = {
        {"a copy, during the count", L"zrodlo", L"Zrodlo", false, true},
        {"a copy, during the walk", L"zrodlo", L"Zrodlo", true, false},
        {"the default entry, during the count", L".", L"Domyślny", false, false},
        {"the default entry, during the walk", L".", L"Domyślny", true, false},
    };
    OtherProgram::tree = &tree;
    setEntrySeam(OtherProgram::seam);
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::wstring target = L"cel" + std::to_wstring(++n);
        OtherProgram::folder = L"minecrafts/" + target;
        OtherProgram::madeIt = false;
        const bool fromDefault = std::wstring(c.source) == L".";
        // The entries the task's count meets: the walk starts after them.
        OtherProgram::entriesSeen = 0;
        std::int64_t bytes = 0, files = 0;
        measureDir(sources[fromDefault ? 1 : 0], bytes, files);
        const int countEntries = OtherProgram::entriesSeen;
        ASSERT_GT(countEntries, 0);

        refreshList(Form1->copyList, false);
        Form1->hasSelection = true;
        Form1->selectedIndex = fromDefault ? 1 : indexOf(c.source) + 1;
        // The task's outcome, as the command reads it after the show.
        bool targetMade = false;
        DialogScript script;
        script.next(typeText(target), textIs(L"Podaj nazwę dla KATALOGU nowej kopii gry:"))
            .next(typeText(L"Nowa"), textIs(L"Podaj nazwę WYŚWIETLANĄ dla nowej kopii gry:"))
            .next(typeText(L"opis"), textIs(L"Podaj OPIS dla nowej kopii gry (lub zostaw puste):"))
            .next(
                [&] {
                    OtherProgram::entriesToWait = c.duringTheWalk ? countEntries : 0;
                    pressKey(VK_RETURN)();
                },
                textIs(std::wstring(L"Czy na pewno chcesz skopiować \"") + c.sourceName + L"\"?"))
            .later(showsButton(L"OK"), [&] {
                targetMade = Form2->task() && Form2->task()->taskTargetMade;
                pressKey(VK_RETURN)();
            });
        Form1->commandCopy();
        EXPECT_TRUE(script.done()) << toUtf8(script.failure());
        EXPECT_EQ(OtherProgram::entriesToWait, -1) << "the other program never came";
        EXPECT_EQ(OtherProgram::madeIt, c.otherWins);
        EXPECT_EQ(targetMade, !c.otherWins);
        EXPECT_EQ(toUtf8(Form2->dialogText), toUtf8(c.otherWins ? kCopyFailed : kCopied));
        const std::wstring copy = store + L"\\" + target;
        if (c.otherWins) {
            EXPECT_EQ(readFile(copy + L"\\name"), "Cudza kopia\r\nnie rusza\xe6\r\n") << "byte for byte";
            EXPECT_EQ(listTree(copy), std::vector<std::wstring>{L"name"}) << "nothing copied into it";
        } else {
            EXPECT_EQ(readFile(copy + L"\\name"), "Nowa\r\nopis\r\n");
            const std::wstring gameFolder = fromDefault ? sources[1] : sources[0] + L"\\.minecraft";
            EXPECT_EQ(listTree(copy + L"\\.minecraft"), listTree(gameFolder));
        }
    }
    setEntrySeam(nullptr);
}

// A copy folder removed from outside while its tile is shown: "Kopiuj" fails and makes nothing. A copy that
// only lacks its .minecraft (never started) is still copied.
TEST_F(StoreEdges, CopyOfACopyWhoseFolderHasGoneFailsAndMakesNothing) {
    makeCopy(L"zniknie", "Zniknie\r\n", {{L".minecraft/options.txt", 10}});
    makeCopy(L"nowa", "Nowa\r\n");
    select(L"zniknie");
    ASSERT_TRUE(removeTree(store + L"\\zniknie"));
    const auto before = listTree(store);
    copySelected(L"Zniknie", L"kopia", kCopyFailed);
    EXPECT_EQ(listTree(store), before);
    EXPECT_EQ(indexOf(L"kopia"), -1);

    select(L"nowa");
    copySelected(L"Nowa", L"kopia nowej", kCopied);
    EXPECT_EQ(listTree(store + L"\\kopia nowej"), std::vector<std::wstring>{L"name"});
    EXPECT_GT(indexOf(L"kopia nowej"), 0);
}

// The source of a source folder that vanishes at a chosen entry of the task: the seam counts every entry a
// count or a walk meets and removes the folder at the one it is armed for.
struct VanishingSource {
    static inline std::wstring folder;
    static inline int entriesToWait = -1; // -1: not armed
    static inline int entriesSeen = 0;
    static inline bool removed = false;

    static void seam(DirEntry&) {
        ++entriesSeen;
        if (entriesToWait < 0 || entriesToWait-- > 0) return;
        entriesToWait = -1;
        removed = removeTree(folder);
    }
};

// A copy folder removed from outside while "Kopiuj" counts or walks it: the task fails, and the new folder,
// which got no file, is gone again, so no copy appears.
TEST_F(StoreEdges, CopyOfACopyWhoseFolderVanishesDuringTheTaskFailsAndListsNothingNew) {
    const struct {
        const char* name;
        bool duringTheWalk; // else during the task's count of its source
    } cases[] = {{"during the count", false}, {"at the walk's first entry", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        makeCopy(L"zniknie", "Zniknie\r\n",
                 {{L".minecraft/options.txt", 10}, {L".minecraft/saves/w/level.dat", 10}});
        VanishingSource::folder = store + L"\\zniknie";
        VanishingSource::entriesSeen = 0;
        VanishingSource::removed = false;
        setEntrySeam(VanishingSource::seam);
        std::int64_t bytes = 0, files = 0;
        measureDir(VanishingSource::folder, bytes, files);
        const int countEntries = VanishingSource::entriesSeen;
        select(L"zniknie");
        std::vector<std::wstring> before = listTree(store);
        std::erase_if(before, [](const std::wstring& entry) { return entry.starts_with(L"zniknie\\"); });

        DialogScript script;
        script.next(typeText(L"kopia"), textIs(L"Podaj nazwę dla KATALOGU nowej kopii gry:"))
            .next(typeText(L"Nowa"), textIs(L"Podaj nazwę WYŚWIETLANĄ dla nowej kopii gry:"))
            .next(typeText(L""), textIs(L"Podaj OPIS dla nowej kopii gry (lub zostaw puste):"))
            .next(
                [&] {
                    VanishingSource::entriesToWait = c.duringTheWalk ? countEntries : 0;
                    pressKey(VK_RETURN)();
                },
                textIs(L"Czy na pewno chcesz skopiować \"Zniknie\"?"))
            .later(showsButton(L"OK"), pressKey(VK_RETURN));
        Form1->commandCopy();
        setEntrySeam(nullptr);
        EXPECT_TRUE(script.done()) << toUtf8(script.failure());
        EXPECT_TRUE(VanishingSource::removed) << "the source never went";
        EXPECT_EQ(toUtf8(Form2->dialogText), toUtf8(kCopyFailed));
        EXPECT_EQ(listTree(store), before) << "the source gone, nothing new";
        EXPECT_EQ(indexOf(L"kopia"), -1);
        EXPECT_EQ(indexOf(L"zniknie"), -1);
    }
}

// The count the delete's confirmation shows is the delete's own: a folder link inside the copy is removed as
// a link, never walked, so its target's files are not counted.
TEST_F(StoreEdges, TheDeleteConfirmationCountsWhatTheDeleteWalks) {
    tree.makeFile(L"elsewhere/full/a.dat", 30);
    tree.makeFile(L"elsewhere/full/b.dat", 30);
    tree.makeFile(L"elsewhere/full/world/level.dat", 30);
    makeCopy(L"kraina", "Kraina\r\n", {{L"notes.txt", 10}, {L".minecraft/options.txt", 100}});
    ASSERT_TRUE(makeUnixSymlink(store + L"\\kraina\\.minecraft\\saves", tree.path(L"elsewhere/full")));
    select(L"kraina");

    static std::int64_t reportedTotal;
    reportedTotal = -1;
    // Every report carries the walk's total; the first entry met after one is where it is read.
    setEntrySeam([](DirEntry&) {
        if (reportedTotal < 0 && Form2->progressDone > 0) reportedTotal = Form2->progressTotal;
    });
    std::int64_t confirmationTotal = -1;
    DialogScript script;
    script
        .next(
            [&] {
                confirmationTotal = Form2->progressTotal;
                pressKey(VK_RETURN)();
            },
            textIs(L"Czy na pewno chcesz usunąć \"Kraina\"?"))
        .later(textIs(underWine() ? kDeleteFailed : kDeleted), pressKey(VK_RETURN));
    Form1->commandDelete();
    setEntrySeam(nullptr);
    EXPECT_TRUE(script.done()) << toUtf8(script.failure());
    EXPECT_EQ(confirmationTotal, 3) << "name, notes.txt, options.txt";
    EXPECT_EQ(reportedTotal, confirmationTotal);
    EXPECT_EQ(listTree(tree.path(L"elsewhere/full")).size(), 4u);
}

// Makes a folder unchangeable on the Unix side (chattr +i: nothing in it can be added, removed or renamed)
// for as long as the object lives.
class Unchangeable {
  public:
    explicit Unchangeable(const std::wstring& folder) : unix_(wineToUnix(folder)) {
        on_ = !unix_.empty() && runUnix({"/usr/bin/chattr", "+i", unix_});
    }
    ~Unchangeable() {
        if (on_) runUnix({"/usr/bin/chattr", "-i", unix_});
    }
    Unchangeable(const Unchangeable&) = delete;
    Unchangeable& operator=(const Unchangeable&) = delete;
    bool on() const { return on_; }

  private:
    std::string unix_;
    bool on_ = false;
};

// Wine reports the removal of an entry it could not remove as done; a delete that leaves anything of the
// copy, its own folder included, still ends with the failure. The copy stays listed with its name file as it
// was (a folder that alone refused to go gets it back), and a later delete ends the job.
TEST_F(StoreEdges, ADeleteThatLeavesTheCopyFolderOnDiskEndsWithTheFailure) {
    const struct {
        const char* name;
        const wchar_t* locked; // relative to the store
    } cases[] = {{"the store folder unchangeable", L""}, {"the copy folder unchangeable", L"\\kraina"}};
    const std::uint32_t nameAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        makeCopy(L"kraina", "Kraina\r\nopis\r\n", {{L".minecraft/options.txt", 100}, {L"notes.txt", 10}});
        tree.setAttributes(L"minecrafts/kraina/name", nameAttributes);
        select(L"kraina");
        const std::wstring question = L"Czy na pewno chcesz usunąć \"Kraina\"?";
        {
            Unchangeable lock(store + c.locked);
            if (!lock.on()) GTEST_SKIP() << "chattr +i is not available on this file system";
            deleteSelected(question, kDeleteFailed);
            EXPECT_TRUE(folderExists(store + L"\\kraina"));
        }
        EXPECT_EQ(readFile(store + L"\\kraina\\name"), "Kraina\r\nopis\r\n");
        EXPECT_EQ(tree.attributes(L"minecrafts/kraina/name") & (nameAttributes | FILE_ATTRIBUTE_SYSTEM),
                  nameAttributes);
        const int index = indexOf(L"kraina");
        ASSERT_GT(index, 0) << "still listed";
        EXPECT_EQ(Form1->copyList.Items[index].Name, L"Kraina");
        select(L"kraina");
        deleteSelected(question, kDeleted);
        EXPECT_FALSE(pathExists(store + L"\\kraina"));
    }
}

} // namespace
