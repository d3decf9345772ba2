// The five main-window commands, run on the real windows in this process and answered through the dialog
// with real keys: what each asks, what it writes to the store, when it refreshes, and what it refuses.
#include <gtest/gtest.h>

#include "DialogDriver.h"
#include "ProgramFixture.h"
#include "TempTree.h"

#include "launch/Launch.h"
#include "store/CopyList.h"
#include "store/FileSystem.h"
#include "store/IoError.h"
#include "store/NameFile.h"
#include "store/StoreOps.h"
#include "ui/Dialog.h"
#include "ui/MainWindow.h"
#include "ui/Resources.h"
#include "ui/toolkit/Window.h"

#include <windows.h>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

const wchar_t* const kFolderPrompt = L"Podaj nazwę dla KATALOGU nowej kopii gry:";
const wchar_t* const kDisplayPrompt = L"Podaj nazwę WYŚWIETLANĄ dla nowej kopii gry:";
const wchar_t* const kAddDescrPrompt = L"Podaj OPIS dla nowej kopii (lub zostaw puste):";
const wchar_t* const kCopyDescrPrompt = L"Podaj OPIS dla nowej kopii gry (lub zostaw puste):";
const wchar_t* const kOffer =
    L"Czy chcesz teraz uruchomić grę w celu zainstalowania jej w nowo utworzonym katalogu?";
const wchar_t* const kNothingEnteredAdd = L"Nic nie wpisano. Dodawanie kopii gry nie będzie kontynuowane.";

// The bytes of a name file as the system's code page (1250 under the tests) holds them, made with Win32
// alone.
std::string cp1250(const std::wstring& text) {
    if (text.empty()) return {};
    int size = WideCharToMultiByte(1250, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                   nullptr);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(1250, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size, nullptr,
                        nullptr);
    return bytes;
}

std::wstring takenQuestion(const std::wstring& name) {
    return L"Katalog o nazwie \"" + name +
           L"\" już istnieje lub jest ona nie prawidłowa. Czy chcesz wybrać inną nazwę?";
}

// Presses Enter in an input window only once its box is empty, so a test sees that each opening starts
// afresh.
DialogCondition promptWithEmptyBox(const std::wstring& prompt) {
    return [prompt] {
        return Form2->dialogText == prompt && Form2->Edit1.visible() && Form2->Edit1.text().empty();
    };
}

// The three prompts of "Dodaj" and "Kopiuj", each answered once it shows with an empty box.
DialogScript& answerNewCopyPrompts(DialogScript& script, const std::wstring& folder, const std::wstring& name,
                                   const std::wstring& descr, const std::wstring& descrPrompt) {
    return script.next(typeText(folder), promptWithEmptyBox(kFolderPrompt))
        .next(typeText(name), promptWithEmptyBox(kDisplayPrompt))
        .next(typeText(descr), promptWithEmptyBox(descrPrompt));
}

// The whole program in this process, pointed at a program folder of its own with the stand-in launcher, its
// own APPDATA holding a small .minecraft, and a store with the default entry's name file.
class Commands : public ProgramTest {
  protected:
    void SetUp() override {
        useAppData(L"appdata");
        tree.makeFile(L"appdata/.minecraft/options.txt", 2000);
        tree.makeFile(L"appdata/.minecraft/saves/Swiat/level.dat", 5000);
        tree.makeFile(L"appdata/.minecraft/versions/1.0/1.0.jar", 0);
        tree.makeFile(L"minecrafts/0default/name", std::string("Domy\x9clny\r\nopis\r\n"));
        startProgram();
    }

    // A copy in the store with its name file and optionally more files.
    void makeCopy(const std::wstring& dirName, const std::wstring& name, const std::wstring& descr,
                  const std::map<std::wstring, std::int64_t>& files = {}) {
        tree.makeFile(L"minecrafts/" + dirName + L"/name", cp1250(name + L"\r\n" + descr + L"\r\n"));
        for (const auto& [rel, size] : files)
            tree.makeFile(L"minecrafts/" + dirName + L"/" + rel, size);
    }

    int indexOf(const std::wstring& dirName) const { return Form1->copyList.find(store, dirName); }

    // Selects the entry as a click on its tile would.
    void select(const std::wstring& dirName) {
        refreshList(Form1->copyList, false);
        const int index = dirName == L"." ? 0 : indexOf(dirName);
        ASSERT_GE(index, 0);
        Form1->hasSelection = true;
        Form1->selectedIndex = index + 1;
    }

    std::string nameFile(const std::wstring& copyFolder) { return readFile(copyFolder + L"\\name"); }
};

// Each command that needs a selection says so and does nothing else.
TEST_F(Commands, WithoutASelectionEachCommandAsksForOneFirst) {
    struct Case {
        void (TForm1::*command)();
        const wchar_t* message;
    };
    const Case cases[] = {
        {&TForm1::commandCopy, L"Najpierw zaznacz kopię gry, którą chcesz skopiować."},
        {&TForm1::commandEdit, L"Najpierw zaznacz kopię gry, którą chcesz edytować."},
        {&TForm1::commandDelete, L"Najpierw zaznacz kopię gry, którą chcesz usunąć."},
        {&TForm1::commandBrowse, L"Najpierw zaznacz kopię gry, której katalog chcesz przeglądać."},
    };
    shellOpen = recordingShellOpen;
    tree.makeDir(L"minecrafts/0default/.minecraft"); // nothing to refuse but the missing selection
    const auto before = listTree(tree.root());
    for (const Case& c : cases) {
        SCOPED_TRACE(toUtf8(c.message));
        DialogScript script;
        script.next(pressKey(VK_RETURN), textIs(c.message));
        (Form1.get()->*c.command)();
        EXPECT_TRUE(script.done()) << toUtf8(script.failure());
    }
    EXPECT_EQ(listTree(tree.root()), before);
    EXPECT_EQ(shellCall.count, 0);
}

TEST_F(Commands, AddAsksThreeTextsAndWritesTheCopyAndItsNameFile) {
    DialogScript script;
    answerNewCopyPrompts(script, L"nowa kopia", L"Nowy świat", L"Opis ąę", kAddDescrPrompt)
        .next(pressKey(VK_ESCAPE), textIs(kOffer));
    Form1->commandAdd();
    ASSERT_TRUE(script.done()) << toUtf8(script.failure());

    const std::wstring copy = store + L"\\nowa kopia";
    // CP1250: ś 0x9C, ą 0xB9, ę 0xEA; both lines end with CR LF.
    EXPECT_EQ(nameFile(copy), "Nowy \x9c"
                              "wiat\r\nOpis \xb9\xea\r\n");
    EXPECT_EQ(listTree(copy), std::vector<std::wstring>{L"name"}) << "no .minecraft before the first start";
    const int index = indexOf(L"nowa kopia");
    ASSERT_GT(index, 0) << "listed right after the creation";
    EXPECT_EQ(Form1->copyList.Items[index].Name, L"Nowy świat");
    EXPECT_EQ(Form1->copyList.Items[index].Descr, L"Opis ąę");
    EXPECT_EQ(Form1->copyList.Items[index].Size, 0);
    EXPECT_FALSE(tk::Application.terminated());
}

TEST_F(Commands, AddWithYesStartsTheNewCopyWhateverTileIsSelected) {
    makeCopy(L"inna", L"Inna", L"");
    select(L".");
    SetEnvironmentVariableW(L"STANDIN_CREATE_MINECRAFT", L"1");
    DialogScript script;
    answerNewCopyPrompts(script, L"swieza", L"Świeża", L"", kAddDescrPrompt)
        .next(pressKey(VK_RETURN), textIs(kOffer));
    Form1->commandAdd();
    ASSERT_TRUE(script.done()) << toUtf8(script.failure());
    EXPECT_TRUE(tk::Application.terminated());

    const std::wstring copy = store + L"\\swieza";
    EXPECT_EQ(envValue(L"APPDATA"), copy);
    const auto report = waitForReport(tree.path(L"launcher-report.txt"));
    ASSERT_FALSE(report.empty()) << "the stand-in wrote no report";
    EXPECT_EQ(report.at(L"APPDATA"), copy);
    // The stand-in made the game folder inside the new copy, as the real launcher does on a first start.
    EXPECT_TRUE(pathExists(copy + L"\\.minecraft\\launcher_profiles.json"));
    EXPECT_FALSE(pathExists(appData + L"\\.minecraft\\launcher_profiles.json"));
}

// A taken or invalid name asks whether to choose another; "Tak" asks again in an empty box, "Nie" ends.
TEST_F(Commands, AddRefusesTakenAndInvalidNames) {
    makeCopy(L"zajeta", L"Zajęta", L"opis");
    for (const wchar_t* name : {L".", L"..", L"a:b", L"zajeta", L"0default", L"x|y", L"a\\b"}) {
        SCOPED_TRACE(toUtf8(name));
        const auto before = listTree(store);

        DialogScript no;
        no.next(typeText(name), promptWithEmptyBox(kFolderPrompt))
            .next(pressKey(VK_ESCAPE), textIs(takenQuestion(name)));
        Form1->commandAdd();
        EXPECT_TRUE(no.done()) << toUtf8(no.failure());
        EXPECT_EQ(listTree(store), before) << "\"Nie\" creates nothing";

        DialogScript yes;
        yes.next(typeText(name), promptWithEmptyBox(kFolderPrompt))
            .next(pressKey(VK_RETURN), textIs(takenQuestion(name)))
            .next(pressKey(VK_ESCAPE), promptWithEmptyBox(kFolderPrompt));
        Form1->commandAdd();
        EXPECT_TRUE(yes.done()) << toUtf8(yes.failure());
        EXPECT_EQ(listTree(store), before);
    }
}

TEST_F(Commands, AddGoesOnWithAFreeNameTypedAfterATakenOne) {
    makeCopy(L"zajeta", L"Zajęta", L"opis");
    DialogScript script;
    script.next(typeText(L"zajeta"), promptWithEmptyBox(kFolderPrompt))
        .next(pressKey(VK_RETURN), textIs(takenQuestion(L"zajeta")))
        .next(typeText(L"wolna"), promptWithEmptyBox(kFolderPrompt))
        .next(typeText(L"Wolna"), promptWithEmptyBox(kDisplayPrompt))
        .next(typeText(L"d"), promptWithEmptyBox(kAddDescrPrompt))
        .next(pressKey(VK_ESCAPE), textIs(kOffer));
    Form1->commandAdd();
    EXPECT_TRUE(script.done()) << toUtf8(script.failure());
    EXPECT_EQ(nameFile(store + L"\\wolna"), "Wolna\r\nd\r\n");
    EXPECT_EQ(nameFile(store + L"\\zajeta"), "Zaj\xea"
                                             "ta\r\nopis\r\n");
}

// Folder names keep their Polish letters through "Dodaj" and then "Kopiuj" of the new copy.
TEST_F(Commands, PolishFolderNamesThroughAddAndCopy) {
    if (!CreateDirectoryW(tree.path(L"próba ś").c_str(), nullptr))
        GTEST_SKIP() << "this Wine cannot hold Polish letters in file names (is its Unix locale generated?)";
    DialogScript add;
    answerNewCopyPrompts(add, L"świat ąę", L"Świat", L"", kAddDescrPrompt)
        .next(pressKey(VK_ESCAPE), textIs(kOffer));
    Form1->commandAdd();
    ASSERT_TRUE(add.done()) << toUtf8(add.failure());
    EXPECT_EQ(nameFile(store + L"\\świat ąę"), "\x8c"
                                               "wiat\r\n\r\n");

    select(L"świat ąę");
    DialogScript copy;
    answerNewCopyPrompts(copy, L"kopia źródła", L"Kopia", L"", kCopyDescrPrompt)
        .next(pressKey(VK_RETURN), textIs(L"Czy na pewno chcesz skopiować \"Świat\"?"))
        .later(textIs(L"Kopia gry została utworzona."), pressKey(VK_RETURN));
    Form1->commandCopy();
    ASSERT_TRUE(copy.done()) << toUtf8(copy.failure());
    EXPECT_EQ(listTree(store + L"\\kopia źródła"), std::vector<std::wstring>{L"name"});
    EXPECT_EQ(nameFile(store + L"\\kopia źródła"), "Kopia\r\n\r\n");
    EXPECT_GT(indexOf(L"kopia źródła"), 0);
}

// Windows drops a trailing space or dot when it makes a folder and gives the device names to devices, so such
// a name would make or reach another folder than the one typed: "Dodaj" and "Kopiuj" refuse it as they refuse
// a taken one. Dots inside a name are kept.
TEST_F(Commands, NamesWindowsWouldChangeAreRefusedByAddAndCopy) {
    makeCopy(L"zrodlo", L"Źródło", L"", {{L".minecraft/a.txt", 10}});
    struct Command {
        const char* name;
        void (TForm1::*run)();
        const wchar_t* descrPrompt;
    };
    const Command commands[] = {{"Dodaj", &TForm1::commandAdd, kAddDescrPrompt},
                                {"Kopiuj", &TForm1::commandCopy, kCopyDescrPrompt}};
    const std::wstring refused[] = {L"X ",      L"X.",   L"X..",      L" ",    L"...",    L"CON",
                                    L"con.txt", L"COM1", L"LPT9.log", L"a\tb", L"nul .x", L"Aux",
                                    L"CONIN$",  L"conout$.txt", L"Conin$ .log", std::wstring(256, L'n')};
    for (const Command& command : commands) {
        SCOPED_TRACE(command.name);
        for (const std::wstring& name : refused) {
            SCOPED_TRACE(toUtf8(name));
            select(L"zrodlo");
            const auto before = listTree(store);
            DialogScript script;
            script.next(pasteText(name), promptWithEmptyBox(kFolderPrompt))
                .next(pressKey(VK_ESCAPE), textIs(takenQuestion(name)));
            (Form1.get()->*command.run)();
            EXPECT_TRUE(script.done()) << toUtf8(script.failure());
            EXPECT_EQ(listTree(store), before) << "nothing made";
        }
        for (const std::wstring name : {L"1.20.4", L"a.b"}) {
            SCOPED_TRACE(toUtf8(name));
            select(L"zrodlo");
            DialogScript script;
            answerNewCopyPrompts(script, name, L"Nowa", L"", command.descrPrompt);
            if (command.run == &TForm1::commandAdd)
                script.next(pressKey(VK_ESCAPE), textIs(kOffer));
            else
                script.next(pressKey(VK_RETURN), textIs(L"Czy na pewno chcesz skopiować \"Źródło\"?"))
                    .later(textIs(L"Kopia gry została utworzona."), pressKey(VK_RETURN));
            (Form1.get()->*command.run)();
            EXPECT_TRUE(script.done()) << toUtf8(script.failure());
            EXPECT_EQ(nameFile(store + L"\\" + name), "Nowa\r\n\r\n");
            EXPECT_GT(indexOf(name), 0) << "listed under the name typed";
            ASSERT_TRUE(removeTree(store + L"\\" + name));
        }
    }
}

// createCopy on a folder that appeared after the command's check does nothing visible.
TEST_F(Commands, CreateCopyOverAnExistingFolderDoesNothing) {
    makeCopy(L"jest", L"Jest", L"stary");
    refreshList(Form1->copyList, false);
    const auto before = listTree(store);
    DialogScript noDialog;
    createCopy(Form1->copyList, L"jest", L"Inna", L"inny");
    EXPECT_TRUE(noDialog.done()) << toUtf8(noDialog.failure());
    EXPECT_EQ(listTree(store), before);
    EXPECT_EQ(nameFile(store + L"\\jest"), "Jest\r\nstary\r\n");
}

// OK on an empty box, at the folder name or at the display name, ends "Dodaj" with the same message; so do
// both prompts within "Kopiuj". "Anuluj" there ends the command silently.
TEST_F(Commands, EmptyOrCancelledNamesEndAddAndCopy) {
    select(L".");
    using Steps = std::vector<std::pair<DialogAnswer, DialogCondition>>;
    const Steps emptyFolder = {{typeText(L""), promptWithEmptyBox(kFolderPrompt)},
                               {pressKey(VK_RETURN), textIs(kNothingEnteredAdd)}};
    const Steps emptyDisplay = {{typeText(L"nowa"), promptWithEmptyBox(kFolderPrompt)},
                                {typeText(L""), promptWithEmptyBox(kDisplayPrompt)},
                                {pressKey(VK_RETURN), textIs(kNothingEnteredAdd)}};
    const Steps cancelFolder = {{typeText(L"nowa", VK_ESCAPE), promptWithEmptyBox(kFolderPrompt)}};
    const Steps cancelDisplay = {{typeText(L"nowa"), promptWithEmptyBox(kFolderPrompt)},
                                 {typeText(L"Nowa", VK_ESCAPE), promptWithEmptyBox(kDisplayPrompt)}};
    struct Case {
        const char* what;
        void (TForm1::*command)();
        const Steps& steps;
    };
    const Case cases[] = {
        {"Dodaj, empty folder name", &TForm1::commandAdd, emptyFolder},
        {"Dodaj, empty display name", &TForm1::commandAdd, emptyDisplay},
        {"Kopiuj, empty folder name", &TForm1::commandCopy, emptyFolder},
        {"Kopiuj, empty display name", &TForm1::commandCopy, emptyDisplay},
        {"Dodaj, Anuluj at the folder name", &TForm1::commandAdd, cancelFolder},
        {"Kopiuj, Anuluj at the display name", &TForm1::commandCopy, cancelDisplay},
    };
    const auto before = listTree(tree.root());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DialogScript script;
        for (const auto& [answer, when] : c.steps)
            script.next(answer, when);
        (Form1.get()->*c.command)();
        EXPECT_TRUE(script.done()) << toUtf8(script.failure());
    }
    EXPECT_EQ(listTree(tree.root()), before);
}

TEST_F(Commands, AddTakesTheDescriptionTheBoxHeldWhenCancelled) {
    DialogScript script;
    script.next(typeText(L"k"), promptWithEmptyBox(kFolderPrompt))
        .next(typeText(L"K"), promptWithEmptyBox(kDisplayPrompt))
        .next(typeText(L"trzymany opis", VK_ESCAPE), promptWithEmptyBox(kAddDescrPrompt))
        .next(pressKey(VK_ESCAPE), textIs(kOffer));
    Form1->commandAdd();
    EXPECT_TRUE(script.done()) << toUtf8(script.failure());
    EXPECT_EQ(nameFile(store + L"\\k"), "K\r\ntrzymany opis\r\n");
}

// The copy task runs inside the dialog; the command then refreshes and writes the new copy's own name file.
TEST_F(Commands, CopyFromTheDefaultEntryAndFromACopy) {
    makeCopy(L"zrodlo", L"Źródło", L"stary opis", {{L".minecraft/saves/w/level.dat", 3000}});
    struct Case {
        const wchar_t* source; // "." for the default entry
        const wchar_t* sourceName;
        const wchar_t* target;
        std::wstring sourceTree;
        bool fromDefault;
    };
    const Case cases[] = {
        {L".", L"Domyślny", L"z domyslnej", appData + L"\\.minecraft", true},
        {L"zrodlo", L"Źródło", L"z kopii", store + L"\\zrodlo\\.minecraft", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(toUtf8(c.target));
        select(c.source);
        // The task the command gave the window, as the confirmation found it.
        bool fromDefault = !c.fromDefault;
        DialogScript script;
        answerNewCopyPrompts(script, c.target, L"Nowa nazwa", L"nowy opis", kCopyDescrPrompt)
            .next(
                [&] {
                    fromDefault = Form2->task() ? Form2->task()->taskFromDefault : !c.fromDefault;
                    pressKey(VK_RETURN)();
                },
                textIs(std::wstring(L"Czy na pewno chcesz skopiować \"") + c.sourceName + L"\"?"))
            .later(textIs(L"Kopia gry została utworzona."), pressKey(VK_RETURN));
        Form1->commandCopy();
        ASSERT_TRUE(script.done()) << toUtf8(script.failure());
        EXPECT_EQ(fromDefault, c.fromDefault);

        const std::wstring copy = store + L"\\" + c.target;
        EXPECT_EQ(listTree(copy + L"\\.minecraft"), listTree(c.sourceTree));
        EXPECT_EQ(nameFile(copy), "Nowa nazwa\r\nnowy opis\r\n") << "its own new name file";
        const int index = indexOf(c.target);
        ASSERT_GT(index, 0);
        EXPECT_EQ(Form1->copyList.Items[index].Name, L"Nowa nazwa");
    }
    EXPECT_EQ(nameFile(store + L"\\zrodlo"), "\x8fr\xf3"
                                             "d\xb3o\r\nstary opis\r\n")
        << "the source is untouched";
}

// A copy that could not take every file ends with the task's failure message and "OK"; what arrived is still
// a copy and gets its own name file.
TEST_F(Commands, CopyMissingFilesStillWritesTheNewNameFile) {
    makeCopy(L"zrodlo", L"Źródło", L"", {{L".minecraft/a.txt", 10}, {L".minecraft/zajety.dat", 10}});
    HeldFile held(store + L"\\zrodlo\\.minecraft\\zajety.dat");
    ASSERT_TRUE(held.held());
    select(L"zrodlo");
    DialogScript script;
    answerNewCopyPrompts(script, L"nowa", L"Nowa", L"", kCopyDescrPrompt)
        .next(pressKey(VK_RETURN), textIs(L"Czy na pewno chcesz skopiować \"Źródło\"?"))
        .later(
            textIs(
                L"BŁĄD: Nie udało się skopiować wszystkich plików. Ta kopia gry może nie działać poprawnie."),
            pressKey(VK_RETURN));
    Form1->commandCopy();
    EXPECT_TRUE(script.done()) << toUtf8(script.failure());
    EXPECT_EQ(nameFile(store + L"\\nowa"), "Nowa\r\n\r\n");
    EXPECT_GT(indexOf(L"nowa"), 0);
}

// The folder is free when the command asks, but another copy takes that name before "Tak": the task cannot
// make it, and the other copy keeps its own name file.
TEST_F(Commands, CopyIntoAFolderThatAppearedMeanwhileWritesNoNameFileIntoIt) {
    makeCopy(L"zrodlo", L"Źródło", L"", {{L".minecraft/a.txt", 10}});
    select(L"zrodlo");
    DialogScript script;
    answerNewCopyPrompts(script, L"nowa", L"Nowa", L"opis", kCopyDescrPrompt)
        .next(
            [&] {
                makeCopy(L"nowa", L"Cudza", L"nie ruszać");
                pressKey(VK_RETURN)();
            },
            textIs(L"Czy na pewno chcesz skopiować \"Źródło\"?"))
        .later(showsButton(L"OK"), pressKey(VK_RETURN));
    Form1->commandCopy();
    EXPECT_TRUE(script.done()) << toUtf8(script.failure());
    EXPECT_EQ(nameFile(store + L"\\nowa"), "Cudza\r\nnie rusza\xe6\r\n");
    EXPECT_FALSE(pathExists(store + L"\\nowa\\.minecraft"));
    ASSERT_GT(indexOf(L"nowa"), 0);
    EXPECT_EQ(Form1->copyList.Items[indexOf(L"nowa")].Name, L"Cudza");
}

// The program is told to quit while a prompt is open: the prompt ends as Escape would, and the command writes
// nothing, not even from the description prompt whose answer it otherwise takes whatever closed it.
TEST_F(Commands, AQuitRequestDuringAPromptEndsTheCommandWithNothingWritten) {
    for (int quitAt = 0; quitAt < 3; ++quitAt) {
        SCOPED_TRACE(quitAt);
        const auto before = listTree(tree.root());
        const wchar_t* prompts[] = {kFolderPrompt, kDisplayPrompt, kAddDescrPrompt};
        DialogScript script;
        for (int k = 0; k < 3; ++k) {
            if (k == quitAt) {
                script.next(
                    [] {
                        queueInput(L"pół", 0);
                        PostQuitMessage(0);
                    },
                    promptWithEmptyBox(prompts[k]));
                break;
            }
            script.next(typeText(k == 0 ? L"nowa" : L"Nowa"), promptWithEmptyBox(prompts[k]));
        }
        Form1->commandAdd();
        EXPECT_TRUE(script.done()) << toUtf8(script.failure());
        EXPECT_EQ(listTree(tree.root()), before);
        EXPECT_TRUE(tk::Application.terminated());
        MSG msg;
        while (PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
        }
        tk::Application.initialize();
    }
}

TEST_F(Commands, CopyAnsweredNoWritesNothingAndDoesNotRefresh) {
    makeCopy(L"zrodlo", L"Źródło", L"", {{L".minecraft/a.txt", 10}});
    select(L"zrodlo");
    DialogScript script;
    answerNewCopyPrompts(script, L"nowa", L"Nowa", L"opis", kCopyDescrPrompt)
        .next(
            [&] {
                // A copy made on disk meanwhile shows up in the list only if the command refreshes.
                makeCopy(L"obok", L"Obok", L"");
                pressKey(VK_ESCAPE)();
            },
            textIs(L"Czy na pewno chcesz skopiować \"Źródło\"?"));
    Form1->commandCopy();
    EXPECT_TRUE(script.done()) << toUtf8(script.failure());
    EXPECT_FALSE(pathExists(store + L"\\nowa"));
    EXPECT_EQ(indexOf(L"obok"), -1);
}

TEST_F(Commands, EditOfTheDefaultEntryWritesTheStoresNameFileOnly) {
    select(L".");
    const auto appDataBefore = listTree(appData);
    DialogScript script;
    script.next(typeText(L"Mój świat"), promptWithEmptyBox(L"Podaj nazwę WYŚWIETLANĄ dla tej kopii gry:"))
        .next(typeText(L"Główny"), promptWithEmptyBox(L"Podaj OPIS dla tej kopii gry (lub zostaw puste):"));
    Form1->commandEdit();
    ASSERT_TRUE(script.done()) << toUtf8(script.failure());
    EXPECT_EQ(nameFile(store + L"\\0default"), "M\xf3j \x9cwiat\r\nG\xb3\xf3wny\r\n");
    EXPECT_EQ(listTree(appData), appDataBefore);
    EXPECT_EQ(Form1->copyList.Items[0].Name, L"Mój świat");
    EXPECT_EQ(Form1->copyList.Items[0].Descr, L"Główny");
}

TEST_F(Commands, EditOfACopyRewritesItsNameFileAndEmptyNameChangesNothing) {
    makeCopy(L"kraina", L"Kraina", L"stary");
    select(L"kraina");
    DialogScript empty;
    empty.next(typeText(L""), promptWithEmptyBox(L"Podaj nazwę WYŚWIETLANĄ dla tej kopii gry:"))
        .next(pressKey(VK_RETURN), textIs(L"Nic nie wpisano. Edycja nie będzie kontynuowana."));
    Form1->commandEdit();
    EXPECT_TRUE(empty.done()) << toUtf8(empty.failure());
    EXPECT_EQ(nameFile(store + L"\\kraina"), "Kraina\r\nstary\r\n");

    DialogScript edit;
    edit.next(typeText(L"Nowa kraina"), promptWithEmptyBox(L"Podaj nazwę WYŚWIETLANĄ dla tej kopii gry:"))
        .next(typeText(L"", VK_ESCAPE),
              promptWithEmptyBox(L"Podaj OPIS dla tej kopii gry (lub zostaw puste):"));
    Form1->commandEdit();
    EXPECT_TRUE(edit.done()) << toUtf8(edit.failure());
    EXPECT_EQ(nameFile(store + L"\\kraina"), "Nowa kraina\r\n\r\n");
    EXPECT_EQ(Form1->copyList.Items[indexOf(L"kraina")].Name, L"Nowa kraina");
}

// A name file that cannot be written stops the edit with the input/output error, before any refresh.
TEST_F(Commands, EditWhoseNameFileIsHeldStopsWithTheIoError) {
    makeCopy(L"kraina", L"Kraina", L"stary");
    select(L"kraina");
    HeldFile held(store + L"\\kraina\\name");
    ASSERT_TRUE(held.held());
    makeCopy(L"obok", L"Obok", L"");
    DialogScript script;
    script.next(typeText(L"Nowa"), promptWithEmptyBox(L"Podaj nazwę WYŚWIETLANĄ dla tej kopii gry:"))
        .next(typeText(L""), promptWithEmptyBox(L"Podaj OPIS dla tej kopii gry (lub zostaw puste):"));
    EXPECT_THROW(Form1->commandEdit(), IoError);
    EXPECT_TRUE(script.done()) << toUtf8(script.failure());
    EXPECT_EQ(indexOf(L"obok"), -1) << "no refresh after the failed write";
}

TEST_F(Commands, DeleteRefusesTheDefaultEntryWithoutAsking) {
    select(L".");
    const auto before = listTree(tree.root());
    DialogScript script;
    script.next(pressKey(VK_RETURN), textIs(L"Usunięcie głównej kopii gry jest nie dozwolone."));
    Form1->commandDelete();
    EXPECT_TRUE(script.done()) << toUtf8(script.failure());
    EXPECT_EQ(listTree(tree.root()), before);
}

// A refresh that stopped on an error can leave the list shorter than the selection. The default entry's
// refusal and its edit need no entry of the list, so they work all the same.
TEST_F(Commands, DeleteAndEditOfTheDefaultEntryWorkOnAListAFailedRefreshLeftEmpty) {
    select(L".");
    Form1->copyList.clear();
    Form1->selectedIndex = 1; // as the selection stood before the failed refresh lowered nothing
    DialogScript refusal;
    refusal.next(pressKey(VK_RETURN), textIs(L"Usunięcie głównej kopii gry jest nie dozwolone."));
    Form1->commandDelete();
    EXPECT_TRUE(refusal.done()) << toUtf8(refusal.failure());

    Form1->copyList.clear();
    DialogScript edit;
    edit.next(typeText(L"Mój"), promptWithEmptyBox(L"Podaj nazwę WYŚWIETLANĄ dla tej kopii gry:"))
        .next(typeText(L"opis"), promptWithEmptyBox(L"Podaj OPIS dla tej kopii gry (lub zostaw puste):"));
    Form1->commandEdit();
    EXPECT_TRUE(edit.done()) << toUtf8(edit.failure());
    EXPECT_EQ(nameFile(store + L"\\0default"), "M\xf3j\r\nopis\r\n");

    // Any other selection past the end of the list still asks for a selection first.
    Form1->copyList.clear();
    Form1->selectedIndex = 2;
    DialogScript selectFirst;
    selectFirst.next(pressKey(VK_RETURN), textIs(L"Najpierw zaznacz kopię gry, którą chcesz usunąć."));
    Form1->commandDelete();
    EXPECT_TRUE(selectFirst.done()) << toUtf8(selectFirst.failure());
}

TEST_F(Commands, DeleteAnsweredNoDeletesNothingButRefreshes) {
    makeCopy(L"kraina", L"Kraina", L"opis", {{L".minecraft/a.txt", 100}});
    select(L"kraina");
    DialogScript script;
    script.next(
        [&] {
            makeCopy(L"obok", L"Obok", L"");
            pressKey(VK_ESCAPE)();
        },
        textIs(L"Czy na pewno chcesz usunąć \"Kraina\"?"));
    Form1->commandDelete();
    EXPECT_TRUE(script.done()) << toUtf8(script.failure());
    EXPECT_TRUE(pathExists(store + L"\\kraina\\.minecraft\\a.txt"));
    EXPECT_GT(indexOf(L"obok"), 0) << "the list is rebuilt whatever the answer";
}

TEST_F(Commands, DeleteAnsweredYesRemovesTheCopy) {
    makeCopy(L"kraina", L"Kraina", L"opis", {{L".minecraft/a.txt", 100}, {L".minecraft/b/c.txt", 100}});
    makeCopy(L"zostaje", L"Zostaje", L"");
    select(L"kraina");
    DialogScript script;
    script.next(pressKey(VK_RETURN), textIs(L"Czy na pewno chcesz usunąć \"Kraina\"?"))
        .later(textIs(L"Kopia gry została usunęta."), pressKey(VK_RETURN));
    Form1->commandDelete();
    EXPECT_TRUE(script.done()) << toUtf8(script.failure());
    EXPECT_FALSE(pathExists(store + L"\\kraina"));
    EXPECT_EQ(indexOf(L"kraina"), -1);
    EXPECT_GT(indexOf(L"zostaje"), 0);
}

// A copy without .minecraft: a fresh one (0 MB) has never been started; a bigger one has lost its game
// folder.
TEST_F(Commands, BrowseWithoutGameFolderExplainsBySize) {
    makeCopy(L"swieza", L"Świeża", L"");
    makeCopy(L"duza", L"Duża", L"", {{L"inne.bin", 1024 * 1024 + 512 * 1024}});
    makeCopy(L"prawie", L"Prawie", L"", {{L"inne.bin", 1024 * 1024 - 100}});
    shellOpen = recordingShellOpen;
    struct Case {
        const wchar_t* dirName;
        const wchar_t* message;
    };
    const Case cases[] = {
        {L"swieza", L"Aby przeglądać folder kopii gry musisz ją co najmniej raz uruchomić."},
        {L"prawie", L"Aby przeglądać folder kopii gry musisz ją co najmniej raz uruchomić."},
        {L"duza", L"BŁĄD: Nie odnaleziono katalogu wybranej kopii gry."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(toUtf8(c.dirName));
        select(c.dirName);
        DialogScript script;
        script.next(pressKey(VK_RETURN), textIs(c.message));
        Form1->commandBrowse();
        EXPECT_TRUE(script.done()) << toUtf8(script.failure());
    }
    EXPECT_EQ(shellCall.count, 0);
}

TEST_F(Commands, BrowseOpensTheGameFolderThroughTheShell) {
    makeCopy(L"kraina", L"Kraina", L"", {{L".minecraft/options.txt", 10}});
    shellOpen = recordingShellOpen;
    struct Case {
        const wchar_t* dirName;
        std::wstring folder;
    };
    const Case cases[] = {
        {L"kraina", store + L"\\kraina\\.minecraft"},
        {L".", appData + L"\\.\\.minecraft"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(toUtf8(c.dirName));
        select(c.dirName);
        shellCall = ShellCall{};
        DialogScript noDialog;
        Form1->commandBrowse();
        EXPECT_TRUE(noDialog.done()) << toUtf8(noDialog.failure());
        EXPECT_EQ(shellCall.count, 1);
        EXPECT_EQ(shellCall.owner, Form1->handle());
        EXPECT_EQ(shellCall.file, c.folder);
    }

    select(L"kraina");
    for (std::int32_t code : {2, 0, -3}) {
        SCOPED_TRACE(code);
        shellCall = ShellCall{};
        shellCall.answer = code;
        DialogScript script;
        script.next(
            pressKey(VK_RETURN),
            textIs(L"BŁĄD: Przy próbie otwarcia folderu kopii gry wystąpił błąd: ." + shellErrorText(code)));
        Form1->commandBrowse();
        EXPECT_TRUE(script.done()) << toUtf8(script.failure());
    }
}

// The commands are reached through the main buttons: a press of any mouse button on one runs its command.
TEST_F(Commands, ARightPressOnAMainButtonRunsItsCommand) {
    const MCButton& remove = Form1->mainButtons->Buttons.at(3);
    ASSERT_EQ(remove.Caption, L"Usuń");
    ASSERT_GT(remove.Width, 0);
    const LPARAM at = MAKELPARAM(remove.X + remove.Width / 2, remove.Y + remove.Height / 2);
    DialogScript script;
    script.next(pressKey(VK_RETURN), textIs(L"Najpierw zaznacz kopię gry, którą chcesz usunąć."));
    PostMessageW(Form1->handle(), WM_MOUSEMOVE, 0, at);
    PostMessageW(Form1->handle(), WM_RBUTTONDOWN, MK_RBUTTON, at);
    PostMessageW(Form1->handle(), WM_RBUTTONUP, 0, at);
    tk::Application.processMessages();
    EXPECT_TRUE(script.done()) << toUtf8(script.failure());
}

// A write that fails part-way, as on a full disk, during "Edytuj": the old name file stays byte for byte, no
// temporary file is left, and the error goes on to the error report, before any refresh.
TEST_F(Commands, AnEditWhoseWriteFailsPartWayKeepsTheOldNameFileWhole) {
    makeCopy(L"kraina", L"Kraina", L"stary opis");
    const std::string newContent = "Nowa nazwa\r\nnowy\r\n";
    const struct {
        const char* name;
        const wchar_t* entry; // "." for the default entry
        std::wstring folder;
    } entries[] = {{"a copy", L"kraina", store + L"\\kraina"},
                   {"the default entry", L".", store + L"\\0default"}};
    for (const auto& e : entries) {
        SCOPED_TRACE(e.name);
        const std::string before = nameFile(e.folder);
        const auto filesBefore = listTree(e.folder);
        for (const std::int64_t failAfter : {std::int64_t{0}, std::int64_t{1}, std::int64_t{12},
                                             static_cast<std::int64_t>(newContent.size()) - 1}) {
            SCOPED_TRACE(failAfter);
            select(e.entry);
            makeCopy(L"obok", L"Obok", L"");
            DialogScript script;
            script
                .next(typeText(L"Nowa nazwa"),
                      promptWithEmptyBox(L"Podaj nazwę WYŚWIETLANĄ dla tej kopii gry:"))
                .next(typeText(L"nowy"),
                      promptWithEmptyBox(L"Podaj OPIS dla tej kopii gry (lub zostaw puste):"));
            setNameFileWriteFailure(failAfter);
            EXPECT_THROW(Form1->commandEdit(), IoError);
            setNameFileWriteFailure(-1);
            EXPECT_TRUE(script.done()) << toUtf8(script.failure());
            EXPECT_EQ(nameFile(e.folder), before) << "the old bytes stay";
            EXPECT_EQ(listTree(e.folder), filesBefore) << "no temporary file is left";
            EXPECT_EQ(indexOf(L"obok"), -1) << "no refresh after the failed write";
            ASSERT_TRUE(removeTree(store + L"\\obok"));
        }
        // Without the failure the same edit goes through.
        select(e.entry);
        DialogScript script;
        script
            .next(typeText(L"Nowa nazwa"), promptWithEmptyBox(L"Podaj nazwę WYŚWIETLANĄ dla tej kopii gry:"))
            .next(typeText(L"nowy"), promptWithEmptyBox(L"Podaj OPIS dla tej kopii gry (lub zostaw puste):"));
        Form1->commandEdit();
        EXPECT_TRUE(script.done()) << toUtf8(script.failure());
        EXPECT_EQ(nameFile(e.folder), newContent);
        EXPECT_EQ(listTree(e.folder), filesBefore);
    }
}

// A run ended half-way through a write leaves its temporary file: it is never listed and never read as a
// name file, and the next write replaces it and the name file alike.
TEST_F(Commands, ATemporaryNameFileLeftByAnEndedRunIsNeverReadAndTheNextWriteSucceeds) {
    makeCopy(L"kraina", L"Kraina", L"stary opis");
    tree.makeFile(L"minecrafts/kraina/name.tmp", std::string("P\r\n"));
    // Ended during the first write of a new copy: nothing but the temporary file.
    tree.makeFile(L"minecrafts/sierota/name.tmp", std::string("Sierota\r\nopis\r\n"));
    select(L"kraina");
    EXPECT_EQ(indexOf(L"sierota"), -1);
    EXPECT_EQ(Form1->copyList.ItemsCount, 2) << "the default entry and kraina";
    EXPECT_EQ(Form1->copyList.Items[indexOf(L"kraina")].Name, L"Kraina");
    EXPECT_EQ(Form1->copyList.Items[indexOf(L"kraina")].Descr, L"stary opis");

    DialogScript script;
    script.next(typeText(L"Nowa"), promptWithEmptyBox(L"Podaj nazwę WYŚWIETLANĄ dla tej kopii gry:"))
        .next(typeText(L"d"), promptWithEmptyBox(L"Podaj OPIS dla tej kopii gry (lub zostaw puste):"));
    Form1->commandEdit();
    EXPECT_TRUE(script.done()) << toUtf8(script.failure());
    EXPECT_EQ(nameFile(store + L"\\kraina"), "Nowa\r\nd\r\n");
    EXPECT_EQ(listTree(store + L"\\kraina"), std::vector<std::wstring>{L"name"});
    EXPECT_EQ(Form1->copyList.Items[indexOf(L"kraina")].Name, L"Nowa");
}

// "Dodaj" ended during the first write of the new copy's name file (here a write that fails): the folder has
// an empty name file from the start, so it is a listed copy without a name, which "Usuń" removes.
TEST_F(Commands, AnAddEndedDuringItsNameFileWriteLeavesADeletableCopyWithoutAName) {
    DialogScript script;
    answerNewCopyPrompts(script, L"nowa", L"Nowa", L"opis", kAddDescrPrompt);
    setNameFileWriteFailure(0);
    EXPECT_THROW(Form1->commandAdd(), IoError);
    setNameFileWriteFailure(-1);
    EXPECT_TRUE(script.done()) << toUtf8(script.failure());
    const std::wstring copy = store + L"\\nowa";
    EXPECT_EQ(listTree(copy), std::vector<std::wstring>{L"name"}) << "no temporary file is left";
    EXPECT_EQ(nameFile(copy), "");

    refreshList(Form1->copyList, false);
    const int index = indexOf(L"nowa");
    ASSERT_GT(index, 0) << "listed";
    EXPECT_EQ(Form1->copyList.Items[index].Name, L"Brak nazwy");
    select(L"nowa");
    DialogScript del;
    del.next(pressKey(VK_RETURN), textIs(L"Czy na pewno chcesz usunąć \"Brak nazwy\"?"))
        .later(textIs(L"Kopia gry została usunęta."), pressKey(VK_RETURN));
    Form1->commandDelete();
    EXPECT_TRUE(del.done()) << toUtf8(del.failure());
    EXPECT_FALSE(pathExists(copy));
}

// The selected copy deleted from outside while "Edytuj" asks, and the list rebuilt as an activation rebuilds
// it: nothing is selected any more, so the answers go to no copy, least of all the one listed before it.
TEST_F(Commands, AnEditWhoseCopyWentDuringThePromptsWritesNoOtherCopy) {
    makeCopy(L"a", L"A", L"");
    makeCopy(L"b", L"B", L"opis b");
    makeCopy(L"c", L"C", L"");
    select(L"c");
    ASSERT_EQ(Form1->selectedIndex, 4) << "C is the last of A, B, C";
    const std::string before = nameFile(store + L"\\b");
    bool removed = false;
    DialogScript script;
    script
        .next(
            [&] {
                removed = removeTree(store + L"\\c");
                tk::Application.OnActivate();
                typeText(L"Nowa")();
            },
            promptWithEmptyBox(L"Podaj nazwę WYŚWIETLANĄ dla tej kopii gry:"))
        .next(typeText(L"d"), promptWithEmptyBox(L"Podaj OPIS dla tej kopii gry (lub zostaw puste):"))
        .next(pressKey(VK_RETURN), textIs(L"Najpierw zaznacz kopię gry, którą chcesz edytować."));
    Form1->commandEdit();
    EXPECT_TRUE(script.done()) << toUtf8(script.failure());
    EXPECT_TRUE(removed);
    EXPECT_EQ(nameFile(store + L"\\b"), before) << "byte for byte";
    EXPECT_EQ(nameFile(store + L"\\a"), "A\r\n\r\n");
    EXPECT_FALSE(pathExists(store + L"\\c"));
}

// Another instance reading the name file (its refresh) while this one replaces it. The readers share the file
// for deletion, so where the system renames over an open file (Windows 10 on NTFS) the edit goes through;
// where it cannot (Wine 8), the edit stops with the system's error and the old file stays whole.
TEST_F(Commands, AnEditOfANameFileAnotherReaderHoldsOpen) {
    makeCopy(L"kraina", L"Kraina", L"stary");
    select(L"kraina");
    const bool underWine = GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
    TNameFile reader;
    reader.open(store + L"\\kraina\\name");
    DialogScript script;
    script.next(typeText(L"Nowa"), promptWithEmptyBox(L"Podaj nazwę WYŚWIETLANĄ dla tej kopii gry:"))
        .next(typeText(L"d"), promptWithEmptyBox(L"Podaj OPIS dla tej kopii gry (lub zostaw puste):"));
    if (underWine)
        EXPECT_THROW(Form1->commandEdit(), IoError);
    else
        EXPECT_NO_THROW(Form1->commandEdit());
    EXPECT_TRUE(script.done()) << toUtf8(script.failure());
    EXPECT_EQ(reader.readLine(), L"Kraina") << "the reader reads the file it opened";
    reader.close();
    EXPECT_EQ(nameFile(store + L"\\kraina"), underWine ? "Kraina\r\nstary\r\n" : "Nowa\r\nd\r\n");
    EXPECT_EQ(listTree(store + L"\\kraina"), std::vector<std::wstring>{L"name"}) << "no temporary file left";
}

} // namespace
