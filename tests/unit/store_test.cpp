// The store on disk and its list: the default entry, the scan of the store folder, the name file in the
// system's code page, sizes in megabytes, and an input/output failure that stops a refresh. No window: a
// recording host stands in for the program around the store.
#include "TempTree.h"

#include "store/CopyList.h"
#include "store/DirUtil.h"
#include "store/FileSystem.h"
#include "store/IoError.h"
#include "store/NameFile.h"
#include "store/StoreHost.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

const std::string kDefaultNameBytes = "Domy\x9Clny (%APPDATA%)\r\n"
                                      "Domy\x9Clny katalog Minecraft w danych aplikacji u\xBFytkownika.\r\n";
constexpr std::int64_t kMB = 1024 * 1024;

std::optional<std::wstring> envVar(const wchar_t* name) {
    const DWORD needed = GetEnvironmentVariableW(name, nullptr, 0);
    if (needed == 0) return std::nullopt;
    std::wstring value(needed, L'\0');
    value.resize(GetEnvironmentVariableW(name, value.data(), needed));
    return value;
}

void setEnv(const wchar_t* name, const std::optional<std::wstring>& value) {
    SetEnvironmentVariableW(name, value ? value->c_str() : nullptr);
}

// Writes down what the store says to the user; answers every question "Nie".
class RecordingHost final : public TStoreHost {
public:
    std::vector<std::wstring> said;

    bool ask(const std::wstring& text, Prompt) override {
        said.push_back(text);
        return false;
    }
    void listChanged(const TMCList&, bool) override {}
    void launch(TMCList&, int) override {}
};

// A program folder of its own with a store in it, and an APPDATA beside it.
class StoreTest : public testing::Test {
protected:
    void SetUp() override {
        savedAppData_ = envVar(L"APPDATA");
        setProgramFolderOverride(tree.root());
        SetEnvironmentVariableW(L"APPDATA", tree.makeDir(L"appdata").c_str());
        tree.makeDir(L"minecrafts");
        installStoreHost(&host);
    }
    void TearDown() override {
        installStoreHost(nullptr);
        setProgramFolderOverride(L"");
        setEnv(L"APPDATA", savedAppData_);
        // Nothing here is a reason to speak to the user.
        EXPECT_EQ(host.said, std::vector<std::wstring>{});
    }

    std::wstring store() const { return tree.path(L"minecrafts"); }
    void makeCopy(const std::wstring& dirName, const std::string& nameFile) {
        tree.makeFile(L"minecrafts\\" + dirName + L"\\name", nameFile);
    }
    const MCDir* entry(const std::wstring& dirName) const {
        const std::int32_t i = copyList.find(store(), dirName);
        return i < 0 ? nullptr : &copyList.Items[static_cast<std::size_t>(i)];
    }

    TempTree tree;
    RecordingHost host;
    TMCList copyList;

private:
    std::optional<std::wstring> savedAppData_;
};

TEST_F(StoreTest, ListsTheDefaultEntryFirstThenOnlyVisibleFoldersWithANameFile) {
    makeCopy(L"A", "Alfa\r\nopis A\r\n");
    tree.makeDir(L"minecrafts\\B\\.minecraft");
    makeCopy(L"Ukryty", "Ukryty\r\n");
    tree.setAttributes(L"minecrafts\\Ukryty", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_DIRECTORY);
    makeCopy(L"Systemowy", "Systemowy\r\n");
    tree.setAttributes(L"minecrafts\\Systemowy", FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_DIRECTORY);
    tree.makeFile(L"minecrafts\\0default\\name", "M\xF3j domy\x9Clny\r\nopis\r\n");
    tree.makeFile(L"minecrafts\\plik", "Plik\r\n");

    refreshList(copyList, false);

    ASSERT_EQ(copyList.ItemsCount, 2);
    ASSERT_EQ(copyList.Items.size(), 2u);
    const MCDir& first = copyList.Items[0];
    EXPECT_EQ(first.Name, L"Mój domyślny");
    EXPECT_EQ(first.Descr, L"opis");
    EXPECT_EQ(first.dirPath, tree.path(L"appdata"));
    EXPECT_EQ(first.dirName, L".");
    const MCDir& second = copyList.Items[1];
    EXPECT_EQ(second.Name, L"Alfa");
    EXPECT_EQ(second.Descr, L"opis A");
    EXPECT_EQ(second.dirPath, store()); // no trailing backslash
    EXPECT_EQ(second.dirName, L"A");
}

TEST_F(StoreTest, ReadsNameFileLinesWithFallbacksOnlyAtTheEnd) {
    struct Case {
        const wchar_t* dirName;
        std::string content;
        const wchar_t* name;
        const wchar_t* descr;
    };
    const Case cases[] = {
        {L"jedna", "Kraina\r\n", L"Kraina", L"Brak opisu"},
        {L"jednaBezKonca", "Kraina", L"Kraina", L"Brak opisu"},
        {L"pusty", "", L"Brak nazwy", L"Brak opisu"},
        {L"pustaPierwsza", "\r\nopis\r\n", L"", L"opis"},
        {L"samaPrzerwa", "\n", L"", L"Brak opisu"},
        {L"lf", "Nazwa\nOpis\n", L"Nazwa", L"Opis"},
        {L"bezKonca", "Nazwa\r\nOpis", L"Nazwa", L"Opis"},
        {L"trzy", "a\r\nb\r\nc\r\n", L"a", L"b"},
        {L"samotneCR", "a\r\r\nb\rc\r\n", L"a\r", L"b\rc"},
    };
    for (const Case& c : cases) makeCopy(c.dirName, c.content);

    refreshList(copyList, false);

    ASSERT_EQ(copyList.ItemsCount, 1 + static_cast<std::int32_t>(std::size(cases)));
    for (const Case& c : cases) {
        SCOPED_TRACE(toUtf8(c.dirName));
        const MCDir* e = entry(c.dirName);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->Name, c.name);
        EXPECT_EQ(e->Descr, c.descr);
    }
}

TEST_F(StoreTest, SizesAreWholeMegabytesOfTheWholeCopyFolderRoundedDown) {
    // The name file counts: it is part of the copy folder.
    const std::string nameFile = "x\r\n";
    const auto rest = [&](std::int64_t total) { return total - static_cast<std::int64_t>(nameFile.size()); };
    makeCopy(L"poltora", nameFile);
    tree.makeFile(L"minecrafts\\poltora\\.minecraft\\saves\\level.dat", rest(kMB + kMB / 2));
    makeCopy(L"prawieMega", nameFile);
    tree.makeFile(L"minecrafts\\prawieMega\\.minecraft\\options.txt", rest(kMB - 1));
    makeCopy(L"rowno", nameFile);
    tree.makeFile(L"minecrafts\\rowno\\inne.bin", rest(kMB));
    tree.makeFile(L"appdata\\.minecraft\\a.bin", 2 * kMB);
    tree.makeFile(L"appdata\\.minecraft\\b\\c.bin", kMB / 2);
    tree.makeFile(L"appdata\\nie-liczony.bin", kMB); // beside .minecraft, not in it

    refreshList(copyList, false);

    EXPECT_EQ(copyList.Items[0].Size, 2);
    EXPECT_EQ(entry(L"poltora")->Size, 1);
    EXPECT_EQ(entry(L"prawieMega")->Size, 0);
    EXPECT_EQ(entry(L"rowno")->Size, 1);
}

TEST(CopyListTest, AddConvertsBytesToWholeMegabytesAndGrowsByOne) {
    const struct {
        std::int64_t bytes;
        std::int64_t size;
    } cases[] = {{0, 0}, {kMB - 1, 0}, {kMB, 1}, {kMB + kMB / 2, 1}, {5LL * 1024 * kMB, 5120}};
    TMCList list;
    for (const auto& c : cases) {
        const std::int32_t index = list.add(L"n", L"d", L"p", L"k", c.bytes);
        EXPECT_EQ(index, list.ItemsCount - 1);
        EXPECT_EQ(list.Items.size(), static_cast<std::size_t>(list.ItemsCount));
        EXPECT_EQ(list.Items.back().Size, c.size) << c.bytes;
    }
    EXPECT_EQ(list.Items[0].Name, L"n"); // earlier entries keep their values
    list.clear();
    EXPECT_EQ(list.ItemsCount, 0);
    EXPECT_TRUE(list.Items.empty());
}

TEST(CopyListTest, FindComparesBothPartsExactlyAndGivesTheFirstMatch) {
    TMCList list;
    list.add(L"d", L"", L"C:\\appdata", L".", 0);
    list.add(L"a", L"", L"C:\\gry\\minecrafts", L"Kopia", 0);
    list.add(L"b", L"", L"C:\\gry\\minecrafts", L"Kopia", 0);
    EXPECT_EQ(list.find(L"C:\\gry\\minecrafts", L"Kopia"), 1);
    EXPECT_EQ(list.find(L"C:\\gry\\minecrafts", L"kopia"), -1);
    EXPECT_EQ(list.find(L"C:\\GRY\\minecrafts", L"Kopia"), -1);
    EXPECT_EQ(list.find(L"C:\\gry\\minecrafts\\", L"Kopia"), -1);
    EXPECT_EQ(list.find(L"C:\\appdata", L"."), 0);
    EXPECT_EQ(TMCList().find(L"", L""), -1);
}

TEST_F(StoreTest, TheDefaultNameFileIsWrittenWhenMissingAndNeverRewritten) {
    const std::wstring nameFile = tree.path(L"minecrafts\\0default\\name");
    refreshList(copyList, false); // no 0default folder at all
    EXPECT_EQ(readFile(nameFile), kDefaultNameBytes);
    EXPECT_EQ(copyList.Items[0].Name, L"Domyślny (%APPDATA%)");
    EXPECT_EQ(copyList.Items[0].Descr, L"Domyślny katalog Minecraft w danych aplikacji użytkownika.");

    // One line only: the default entry has no fallback texts, and the refresh leaves the file alone.
    tree.makeFile(L"minecrafts\\0default\\name", "M\xF3j\r\n");
    refreshList(copyList, false);
    EXPECT_EQ(readFile(nameFile), "M\xF3j\r\n");
    EXPECT_EQ(copyList.Items[0].Name, L"Mój");
    EXPECT_EQ(copyList.Items[0].Descr, L"");

    ASSERT_TRUE(DeleteFileW(nameFile.c_str()));
    refreshList(copyList, false);
    EXPECT_EQ(readFile(nameFile), kDefaultNameBytes);
}

TEST_F(StoreTest, NameFilesAreInTheSystemCodePage) {
    ASSERT_EQ(GetACP(), 1250u) << "the tests run with the Polish code page";
    const struct {
        const wchar_t* dirName;
        const wchar_t* name;
        std::string bytes;
        const wchar_t* readBack;
    } cases[] = {
        {L"polski", L"Kopia świata", "Kopia \x9Cwiata", L"Kopia świata"},
        {L"wszystkie", L"ąćęłńóśźżĄĆĘŁŃÓŚŹŻ",
         "\xB9\xE6\xEA\xB3\xF1\xF3\x9C\x9F\xBF\xA5\xC6\xCA\xA3\xD1\xD3\x8C\x8F\xAF", L"ąćęłńóśźżĄĆĘŁŃÓŚŹŻ"},
        {L"cyrylica", L"Жук", "???", L"???"},
        // No best fit: a character the code page lacks is the replacement character, not a look-alike.
        {L"akcent", L"Crème", "Cr?me", L"Cr?me"},
        {L"tylda", L"Peña", "Pe?a", L"Pe?a"},
        {L"makron", L"Māra ā", "M?ra ?", L"M?ra ?"},
        {L"mieszane", L"Żółw è Ж", "\xAF\xF3\xB3w ? ?", L"Żółw ? ?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(toUtf8(c.dirName));
        const std::wstring path = tree.makeDir(L"minecrafts\\" + std::wstring(c.dirName)) + L"\\name";
        writeNameFile(path, c.name, L"opis");
        EXPECT_EQ(readFile(path), c.bytes + "\r\nopis\r\n"); // no byte-order mark, CR LF
    }
    refreshList(copyList, false);
    for (const auto& c : cases) EXPECT_EQ(entry(c.dirName)->Name, c.readBack);
}

TEST_F(StoreTest, WritingReplacesTheWholeFileAndReportsFailures) {
    const std::wstring path =
        tree.makeFile(L"minecrafts\\A\\name", std::string(5000, 'x') + "\r\nstary opis\r\n");
    writeNameFile(path, L"nowa", L"");
    EXPECT_EQ(readFile(path), "nowa\r\n\r\n");

    try {
        writeNameFile(tree.path(L"brak\\name"), L"a", L"b");
        ADD_FAILURE() << "no error for a missing folder";
    } catch (const IoError& e) {
        EXPECT_EQ(e.code, static_cast<unsigned long>(ERROR_PATH_NOT_FOUND));
    }
    EXPECT_FALSE(tree.exists(L"brak"));
}

TEST_F(StoreTest, LongLinesAndBinaryJunkAreReadWithoutHarm) {
    makeCopy(L"dlugi", std::string(10 * kMB, 'a') + "\r\nopis\r\n" + std::string(kMB, '\n'));
    std::string junk;
    for (int round = 0; round < 300; ++round)
        for (int byte = 0; byte < 256; ++byte) junk += static_cast<char>((byte * 7 + round) & 0xFF);
    makeCopy(L"smieci", junk);

    refreshList(copyList, false);

    ASSERT_NE(entry(L"dlugi"), nullptr);
    EXPECT_EQ(entry(L"dlugi")->Name.size(), static_cast<std::size_t>(10 * kMB));
    EXPECT_EQ(entry(L"dlugi")->Descr, L"opis");
    ASSERT_NE(entry(L"smieci"), nullptr);
    EXPECT_EQ(entry(L"smieci")->Name.find(L'\n'), std::wstring::npos);
}

TEST_F(StoreTest, WithoutAppDataTheDefaultEntryHasAnEmptyPathAndNoSize) {
    tree.makeFile(L"appdata\\.minecraft\\a.bin", 3 * kMB);
    const std::optional<std::wstring> values[] = {std::nullopt, std::wstring()};
    for (const auto& value : values) {
        SCOPED_TRACE(value ? "empty" : "missing");
        setEnv(L"APPDATA", value);
        EXPECT_EQ(getAppData(), L"");
        refreshList(copyList, false);
        ASSERT_GE(copyList.ItemsCount, 1);
        EXPECT_EQ(copyList.Items[0].dirPath, L"");
        EXPECT_EQ(copyList.Items[0].dirName, L".");
        EXPECT_EQ(copyList.Items[0].Size, 0);
    }
}

TEST(EnvironmentTest, GetEnvVarGivesTheWholeValue) {
    const std::wstring longValue(5000, L'ż');
    const struct {
        const wchar_t* name;
        std::optional<std::wstring> value;
        std::wstring expected;
    } cases[] = {
        {L"TARROWIN_TEST_A", L"wartość", L"wartość"},
        {L"TARROWIN_TEST_B", longValue, longValue},
        {L"TARROWIN_TEST_C", std::nullopt, L""},
    };
    for (const auto& c : cases) {
        setEnv(c.name, c.value);
        EXPECT_EQ(getEnvVar(c.name), c.expected) << toUtf8(c.name);
        setEnv(c.name, std::nullopt);
    }
}

TEST_F(StoreTest, ALockedDefaultNameFileLeavesTheListEmpty) {
    tree.makeFile(L"minecrafts\\0default\\name", "D\r\n");
    makeCopy(L"A", "A\r\n");
    HeldFile held(tree.path(L"minecrafts\\0default\\name"));
    ASSERT_TRUE(held.held());
    EXPECT_THROW(refreshList(copyList, false), IoError);
    EXPECT_EQ(copyList.ItemsCount, 0);
}

TEST_F(StoreTest, AListingMadeAheadGivesTheRefreshsListOnceAndLeavesFailuresToIt) {
    const auto same = [](const TMCList& a, const TMCList& b) {
        if (a.ItemsCount != b.ItemsCount || a.Items.size() != b.Items.size()) return false;
        for (std::size_t i = 0; i < a.Items.size(); ++i) {
            const MCDir &x = a.Items[i], &y = b.Items[i];
            if (x.Name != y.Name || x.Descr != y.Descr || x.dirPath != y.dirPath || x.dirName != y.dirName ||
                x.Size != y.Size)
                return false;
        }
        return true;
    };
    tree.makeFile(L"minecrafts\\0default\\name", "Domy\x9Clny\r\nopis\r\n");
    tree.makeFile(L"appdata\\.minecraft\\a.bin", 3 * kMB);
    makeCopy(L"A", "Alfa\r\nopis A\r\n");
    tree.makeFile(L"minecrafts\\A\\.minecraft\\b.bin", 2 * kMB);
    makeCopy(L"B", "");
    TMCList listedNow;
    refreshList(listedNow, false);
    ASSERT_EQ(listedNow.ItemsCount, 3);
    {
        ListingAhead ahead;
        refreshList(copyList, false);
        EXPECT_TRUE(same(copyList, listedNow));
        // Taken once: the next refresh lists the store as it is then.
        makeCopy(L"C", "Cela\r\n");
        refreshList(copyList, false);
        EXPECT_EQ(copyList.ItemsCount, 4);
        EXPECT_NE(entry(L"C"), nullptr);
    }
    {
        // Dropped untaken; the refresh after lists for itself.
        ListingAhead ahead;
    }
    ASSERT_TRUE(DeleteFileW(tree.path(L"minecrafts\\C\\name").c_str()));
    refreshList(copyList, false);
    EXPECT_TRUE(same(copyList, listedNow));

    // Listed for another program folder than the one the refresh lists: not taken.
    {
        ListingAhead ahead;
        TempTree other;
        other.makeFile(L"minecrafts\\0default\\name", "Inny\r\n\r\n");
        other.makeFile(L"minecrafts\\Obcy\\name", "Obcy\r\n");
        setProgramFolderOverride(other.root());
        refreshList(copyList, false);
        setProgramFolderOverride(tree.root());
        ASSERT_EQ(copyList.ItemsCount, 2);
        EXPECT_EQ(copyList.Items[0].Name, L"Inny");
        EXPECT_EQ(copyList.Items[1].dirName, L"Obcy");
    }

    // A failure while listing ahead is the refresh's to report, not an empty or shorter list.
    HeldFile held(tree.path(L"minecrafts\\A\\name"));
    ASSERT_TRUE(held.held());
    {
        ListingAhead ahead;
        EXPECT_THROW(refreshList(copyList, false), IoError);
    }
}

// CREATE_ALWAYS refuses a hidden or system file unless asked for its attributes; "Edytuj" and the name file
// that came along with "Kopiuj" go through this write.
TEST_F(StoreTest, AHiddenOrSystemNameFileIsRewrittenAndKeepsItsAttributes) {
    const DWORD cases[] = {FILE_ATTRIBUTE_HIDDEN, FILE_ATTRIBUTE_SYSTEM,
                           FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE};
    for (const DWORD attributes : cases) {
        SCOPED_TRACE(attributes);
        const std::wstring path = tree.makeFile(L"minecrafts\\A\\name", "stara\r\nstary opis\r\n");
        tree.setAttributes(L"minecrafts\\A\\name", attributes);
        const DWORD before = tree.attributes(L"minecrafts\\A\\name");
        writeNameFile(path, L"nowa", L"nowy opis");
        EXPECT_EQ(readFile(path), "nowa\r\nnowy opis\r\n");
        EXPECT_EQ(tree.attributes(L"minecrafts\\A\\name") & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM),
                  before & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
        tree.setAttributes(L"minecrafts\\A\\name", FILE_ATTRIBUTE_NORMAL);
    }
}

// Made on the Unix side, as other tools or the Linux side of Wine can: Win32 drops a trailing dot or space,
// so such a folder would be read and deleted as its namesake.
TEST_F(StoreTest, FoldersEndingInADotOrASpaceAreNotListedAndNeverAliasAnother) {
    makeCopy(L"X", "Iks\r\nopis\r\n");
    tree.makeFile(L"minecrafts\\X\\.minecraft\\f", 10);
    const std::string unixStore = wineToUnix(store());
    ASSERT_FALSE(unixStore.empty()) << "needs Wine's Unix side";
    for (const std::string name : {"X.", "X ", "Y.", "Z. ."}) {
        const std::string folder = unixStore + "/" + name;
        ASSERT_TRUE(runUnix({"/bin/sh", "-c",
                             "mkdir -p \"$1/.minecraft\" && printf 'Obcy\\r\\n' > \"$1/name\" && "
                             "printf 'x' > \"$1/.minecraft/g\"",
                             "sh", folder}))
            << name;
    }

    refreshList(copyList, false);

    EXPECT_NE(entry(L"X"), nullptr);
    EXPECT_EQ(copyList.ItemsCount, 2) << "the default entry and X only";
    for (const MCDir& e : copyList.Items)
        EXPECT_NE(e.Name, L"Obcy") << toUtf8(e.dirName);

    ASSERT_TRUE(deleteDir(joinPath(store(), L"X"), nullptr));
    EXPECT_FALSE(tree.exists(L"minecrafts\\X"));
    for (const std::string name : {"X.", "X "})
        EXPECT_TRUE(runUnix({"/usr/bin/test", "-f", unixStore + "/" + name + "/.minecraft/g"})) << name;
}

// A name file is whatever bytes lie on disk. Each round writes random name files (line breaks of every
// kind, NUL, long lines, lines across the reader's 64 KiB chunks) and rebuilds the list; the texts must be
// the first two lines as the rules say, the line break not part of them.
struct ExpectedTexts {
    std::wstring name;
    std::wstring descr;
};

std::wstring cp1250Text(const std::string& bytes) {
    if (bytes.empty()) return {};
    const int size = MultiByteToWideChar(1250, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    std::wstring text(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(1250, 0, bytes.data(), static_cast<int>(bytes.size()), text.data(), size);
    return text;
}

ExpectedTexts expectedTexts(const std::string& content) {
    std::size_t at = 0;
    // A line ends at LF; a CR right before that LF belongs to the break, any other CR is text.
    const auto line = [&] {
        const std::size_t lf = content.find('\n', at);
        std::string text = content.substr(at, lf == std::string::npos ? std::string::npos : lf - at);
        at = lf == std::string::npos ? content.size() : lf + 1;
        if (lf != std::string::npos && !text.empty() && text.back() == '\r') text.pop_back();
        return cp1250Text(text);
    };
    ExpectedTexts texts;
    texts.name = at == content.size() ? L"Brak nazwy" : line();
    texts.descr = at == content.size() ? L"Brak opisu" : line();
    return texts;
}

std::string randomNameFile(std::mt19937& random) {
    const auto below = [&](unsigned n) { return static_cast<unsigned>(random() % n); };
    std::string content;
    const unsigned pieces = below(8);
    for (unsigned i = 0; i < pieces; ++i) {
        switch (below(9)) {
        case 0:
            content += "\r\n";
            break;
        case 1:
            content += '\n';
            break;
        case 2:
            content += '\r';
            break;
        case 3:
            content += '\0';
            break;
        case 4: // a long line, its end near a chunk border of the reader
            content += std::string(65536 - content.size() % 65536 - 1 + below(3),
                                   static_cast<char>('a' + below(26)));
            break;
        default: {
            const unsigned length = 1 + below(40);
            for (unsigned k = 0; k < length; ++k)
                content += static_cast<char>(below(256));
        }
        }
    }
    return content;
}

TEST_F(StoreTest, NameFilesOfAnyContentGiveTheirFirstTwoLines) {
    // A new seed each run, or the one given back to replay a failure.
    unsigned seed = static_cast<unsigned>(GetTickCount64());
    if (const char* given = std::getenv("TARROWIN_SEED")) {
        char* end = nullptr;
        seed = static_cast<unsigned>(std::strtoul(given, &end, 10));
        ASSERT_TRUE(*given != '\0' && *end == '\0') << "TARROWIN_SEED is not a number: " << given;
    }
    SCOPED_TRACE(testing::Message() << "seed " << seed << "; replay with TARROWIN_SEED=" << seed
                                    << " bash scripts/test.sh -R store_test");
    std::mt19937 random(seed);
    constexpr int kRounds = 15;
    constexpr int kCopiesPerRound = 25;
    for (int round = 0; round < kRounds; ++round) {
        std::map<std::wstring, ExpectedTexts> expected;
        std::map<std::wstring, std::string> contents;
        for (int i = 0; i < kCopiesPerRound; ++i) {
            const std::wstring dirName = L"r" + std::to_wstring(round) + L"_" + std::to_wstring(i);
            const std::string content = randomNameFile(random);
            makeCopy(dirName, content);
            expected[dirName] = expectedTexts(content);
            contents[dirName] = content;
        }
        refreshList(copyList, false);
        ASSERT_EQ(copyList.ItemsCount, 1 + kCopiesPerRound);
        for (const auto& [dirName, texts] : expected) {
            const MCDir* e = entry(dirName);
            ASSERT_NE(e, nullptr) << toUtf8(dirName);
            const bool same = e->Name == texts.name && e->Descr == texts.descr;
            EXPECT_TRUE(same) << toUtf8(dirName) << ": " << contents[dirName].size() << " bytes, name "
                              << e->Name.size() << "/" << texts.name.size() << " units, description "
                              << e->Descr.size() << "/" << texts.descr.size() << " units";
            if (!same) return;
        }
        for (const auto& [dirName, texts] : expected)
            ASSERT_TRUE(removeTree(tree.path(L"minecrafts\\" + dirName)));
    }
}

// Lines of megabytes are read in pieces (64 KiB, then 1 MiB at a time) and converted as they come; the breaks
// that matter are the ones at the borders of those reads.
TEST_F(StoreTest, LinesOfMegabytesGiveTheSameTextsWhereverTheReadsEnd) {
    constexpr std::size_t kFirstRead = 64 * 1024, kLaterRead = 1024 * 1024;
    // Spaces, digits and Polish letters (bytes from 0x80 up in the code page), as descriptions have them.
    const auto words = [](std::size_t length) {
        std::string text;
        const std::string word = "Zamek ¿ó³w 123, ";
        while (text.size() < length) text += word;
        text.resize(length);
        return text;
    };
    const struct {
        const char* what;
        std::string content;
    } cases[] = {
        {"the CR ends the first read", words(kFirstRead - 1) + "\r\nopis\r\n"},
        {"the CR ends the second read", words(kFirstRead + kLaterRead - 1) + "\r\nopis\r\n"},
        {"the LF starts the fourth read", "nazwa\r\n" + words(kFirstRead + 2 * kLaterRead - 8) + "\r\n"},
        {"a read ends inside a run with no byte below 0x40",
         "nazwa\n" + words(kFirstRead - 100) + std::string(3 * kLaterRead, '\xBF') + " koniec\r\n"},
        {"the file ends in a lone CR", "nazwa\r\n" + words(2 * kLaterRead) + "\r"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        makeCopy(L"dluga", c.content);
        refreshList(copyList, false);
        const MCDir* e = entry(L"dluga");
        ASSERT_NE(e, nullptr);
        const ExpectedTexts texts = expectedTexts(c.content);
        EXPECT_EQ(e->Name.size(), texts.name.size());
        EXPECT_TRUE(e->Name == texts.name);
        EXPECT_EQ(e->Descr.size(), texts.descr.size());
        EXPECT_TRUE(e->Descr == texts.descr);
        ASSERT_TRUE(removeTree(tree.path(L"minecrafts\\dluga")));
    }
    // A short description that crosses the first read, in a file of megabytes more: the room made for the rest of
    // the file must not stay with the text the list keeps.
    makeCopy(L"krotki", words(kFirstRead - 3) + "\r\nopis\r\n" + words(8 * kLaterRead));
    refreshList(copyList, false);
    ASSERT_NE(entry(L"krotki"), nullptr);
    EXPECT_EQ(entry(L"krotki")->Descr, L"opis");
    EXPECT_LT(entry(L"krotki")->Descr.capacity(), kFirstRead);
}

} // namespace
