#include "store/DirUtil.h"
#include "store/FileSystem.h"

#include "TempTree.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <tuple>
#include <vector>

namespace {

struct Report {
    int percent;
    std::int64_t filesTotal;
    std::int64_t filesDone;
    bool operator==(const Report&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Report& r) {
    return out << "(" << r.percent << ", " << r.filesTotal << ", " << r.filesDone << ")";
}

// TProgressProc is a plain function pointer, so the reports go to a global that each test clears.
std::vector<Report> reports;

void record(std::uint8_t percent, std::int64_t filesTotal, std::int64_t filesDone) {
    reports.push_back({percent, filesTotal, filesDone});
}

class DirUtilTest : public testing::Test {
  protected:
    void SetUp() override { reports.clear(); }
    TempTree tree;
};

bool underWine() {
    return GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name") != nullptr;
}

struct WalkEntry {
    std::wstring rel; // folders end with '\'
    std::int64_t size;
    bool folder;
};

// The order in which a depth-first walk meets the entries, as the file system returns them (Wine does not
// sort), so expected sequences follow the real order rather than an assumed one.
void walkOrderInto(const std::wstring& folder, const std::wstring& prefix, std::vector<WalkEntry>& out) {
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return;
    std::vector<WIN32_FIND_DATAW> entries;
    do
        entries.push_back(data);
    while (FindNextFileW(find, &data));
    FindClose(find);
    for (const WIN32_FIND_DATAW& e : entries) {
        const std::wstring name = e.cFileName;
        if (name == L"." || name == L"..") continue;
        if ((e.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            out.push_back({prefix + name + L"\\", 0, true});
            walkOrderInto(folder + L"\\" + name, prefix + name + L"\\", out);
        } else {
            out.push_back({prefix + name, (std::int64_t(e.nFileSizeHigh) << 32) | e.nFileSizeLow, false});
        }
    }
}

std::vector<WalkEntry> walkOrder(const std::wstring& folder) {
    std::vector<WalkEntry> out;
    walkOrderInto(folder, L"", out);
    return out;
}

// What copy and delete must report for a tree of the given files met in this order: cumulative bytes over the
// total, whole percent rounded down (the sizes below keep the quotients exact, so integer arithmetic agrees).
std::vector<Report> expectedReports(const std::vector<WalkEntry>& order) {
    std::int64_t files = 0, bytes = 0;
    for (const WalkEntry& e : order)
        if (!e.folder) ++files, bytes += e.size;
    std::vector<Report> expected;
    std::int64_t done = 0, doneBytes = 0;
    for (const WalkEntry& e : order) {
        if (e.folder) continue;
        ++done;
        doneBytes += e.size;
        expected.push_back({int(bytes > 0 ? doneBytes * 100 / bytes : done * 100 / files), files, done});
    }
    return expected;
}

TEST(ParentDir, Table) {
    const std::vector<std::pair<std::wstring, std::wstring>> cases = {
        {L"C:\\Games\\Store\\app.exe", L"C:\\Games\\Store"},
        {L"C:\\A\\B\\app.exe", L"C:\\A\\B"},
        {L"C:\\app.exe", L"C:\\"}, // a drive's root keeps its backslash
        {L"C:\\", L"C:\\"},
        {L"C:app.exe", L"C:"},
        {L"C:", L"C:"},
        {L"app.exe", L""},
        {L"", L""},
        {L"\\app.exe", L"\\"},
        {L"C:\\A\\B\\", L"C:\\A\\B"},
        {L"C:\\A\\\\b.exe", L"C:\\A\\\\"}, // a doubled backslash is not trimmed
        {L"\\\\server\\share\\app.exe", L"\\\\server\\share"},
        {L"\\\\server", L"\\\\"},
        {L"C:\\Gry\\Kopia świata\\Tarrowin.exe", L"C:\\Gry\\Kopia świata"},
        {L"C:\\a/b", L"C:\\"}, // a slash is no separator here
    };
    for (const auto& [path, parent] : cases)
        EXPECT_EQ(parentDir(path), parent) << toUtf8(path);
}

TEST(IsValidDirName, Table) {
    const std::vector<std::pair<std::wstring, bool>> cases = {
        {L"", true},
        {L"save:1", false},
        {L"a|b", false},
        {L"Kopia świata", true},
        {L"ŻÓŁW źdźbło ĄĘĆŃŚ", true},
        // ż is U+017C and ź U+017A: their low bytes are '|' and 'z', so a test that looks at bytes fails
        // them.
        {L"\u017C", true},
        {L"\u013A\u013C\u012F\u015C", true}, // low bytes ':' '<' '/' '\'
        {L"\uFF1A\uFF0A\uFF1F", true},       // full-width colon, asterisk, question mark
        {L"con", true},
        {L"name. ", true},
        {L"a\tb\x01", true},
        {L"#.;=[]{}'!@$%^&()+,~`", true},
        {L"ok?", false},
        {L"\"quoted\"", false},
    };
    for (const auto& [name, valid] : cases)
        EXPECT_EQ(isValidDirName(name), valid) << toUtf8(name);
    for (wchar_t c : std::wstring(L"\"*/:<>?\\|")) {
        EXPECT_FALSE(isValidDirName(std::wstring(L"ab") + c + L"cd")) << int(c);
        EXPECT_FALSE(isValidDirName(std::wstring(1, c))) << int(c);
    }
}

TEST(PercentDone, Table) {
    // bytesDone, bytesTotal, filesDone, filesTotal, percent
    const std::vector<std::tuple<std::int64_t, std::int64_t, std::int64_t, std::int64_t, int>> cases = {
        {1, 3, 1, 3, 33},
        {2, 3, 2, 3, 66},
        {3, 3, 3, 3, 100},
        {0, 100, 1, 2, 0},
        // Division first, then * 100, in 80-bit extended: 53/100 lands just below 53 and 59/100 below 59,
        // while 29/100 and 57/100 stay whole, which in 64-bit double comes out the other way round.
        {53, 100, 1, 1, 52},
        {59, 100, 1, 1, 58},
        {29, 100, 1, 1, 29},
        {57, 100, 1, 1, 57},
        {177, 300, 1, 1, 58},
        // Not clamped: a tree that grew after measuring runs past 100, kept to 8 bits.
        {150, 100, 2, 1, 150},
        {300, 100, 2, 1, 44},
        // No bytes: by files, or 100 when nothing was counted either.
        {0, 0, 1, 4, 25},
        {0, 0, 3, 4, 75},
        {0, 0, 1, 3, 33},
        {0, 0, 1, 0, 100},
        {5, 0, 2, 0, 100},
        // By files the share stays within 0 to 100 when files appeared after the counting.
        {0, 0, 4, 4, 100},
        {0, 0, 5, 4, 100},
        {0, 0, 301, 3, 100},
        {7, 0, 1'000'000, 1, 100},
        {0, 0, 0, 4, 0},
        {4'000'000'000'000LL, 8'000'000'000'000LL, 1, 2, 50},
    };
    for (const auto& [bytesDone, bytesTotal, filesDone, filesTotal, percent] : cases)
        EXPECT_EQ(dirutil_detail::percentDone(bytesDone, bytesTotal, filesDone, filesTotal), percent)
            << bytesDone << "/" << bytesTotal << " bytes, " << filesDone << "/" << filesTotal << " files";
}

TEST_F(DirUtilTest, MeasureAddsToTheCounters) {
    tree.makeDir(L"src/empty");
    tree.makeFile(L"src/ten", 10);
    tree.makeFile(L"src/sub/twenty", 20);
    std::int64_t bytes = 5, files = 7;
    measureDir(tree.path(L"src"), bytes, files);
    EXPECT_EQ(bytes, 35);
    EXPECT_EQ(files, 9);
    // The same with a trailing backslash, counters going on from where they are.
    measureDir(tree.path(L"src") + L"\\", bytes, files);
    EXPECT_EQ(bytes, 65);
    EXPECT_EQ(files, 11);
}

TEST_F(DirUtilTest, MeasureOfAMissingFolderLeavesTheCountersAlone) {
    std::int64_t bytes = 123, files = 4;
    measureDir(tree.path(L"missing"), bytes, files);
    EXPECT_EQ(bytes, 123);
    EXPECT_EQ(files, 4);
}

TEST_F(DirUtilTest, MeasureCountsHiddenAndSystemEntries) {
    tree.makeFile(L"src/hidden", 1);
    tree.makeFile(L"src/system", 2);
    tree.makeFile(L"src/secret/inside", 4);
    tree.makeFile(L"src/plain", 8);
    tree.setAttributes(L"src/hidden", FILE_ATTRIBUTE_HIDDEN);
    tree.setAttributes(L"src/system",
                       FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY);
    tree.setAttributes(L"src/secret", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
    std::int64_t bytes = 0, files = 0;
    measureDir(tree.path(L"src"), bytes, files);
    EXPECT_EQ(bytes, 15);
    EXPECT_EQ(files, 4);
}

TEST(EnumerateDir, MaskLeavesOutHiddenAndSystemButNotPlainEntries) {
    TempTree tree;
    tree.makeFile(L"plain", 1);
    tree.makeFile(L"hidden", 1);
    tree.makeFile(L"system", 1);
    tree.makeFile(L"readonly", 1);
    tree.makeDir(L"folder");
    tree.makeDir(L"hiddenfolder");
    tree.setAttributes(L"hidden", FILE_ATTRIBUTE_HIDDEN);
    tree.setAttributes(L"system", FILE_ATTRIBUTE_SYSTEM);
    tree.setAttributes(L"readonly", FILE_ATTRIBUTE_READONLY);
    tree.setAttributes(L"hiddenfolder", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_DIRECTORY);
    const std::vector<std::pair<std::uint32_t, std::vector<std::wstring>>> cases = {
        {511, {L".", L"..", L"folder", L"hidden", L"hiddenfolder", L"plain", L"readonly", L"system"}},
        {16, {L".", L"..", L"folder", L"plain", L"readonly"}},
        {0, {L"plain", L"readonly"}},
        {2, {L"hidden", L"plain", L"readonly"}},
        {18, {L".", L"..", L"folder", L"hidden", L"hiddenfolder", L"plain", L"readonly"}},
    };
    for (const auto& [mask, expected] : cases) {
        std::vector<std::wstring> names;
        EXPECT_EQ(enumerateDir(tree.root(), L"*", mask,
                               [&](const DirEntry& e) {
                                   names.push_back(e.name);
                                   return true;
                               }),
                  Enumeration::Ended);
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, expected) << "mask " << mask;
    }
    int seen = 0;
    EXPECT_EQ(enumerateDir(tree.root(), L"*", 511, [&](const DirEntry&) { return ++seen < 2; }),
              Enumeration::Stopped);
    EXPECT_EQ(seen, 2) << "returning false stops the enumeration";
    EXPECT_EQ(enumerateDir(tree.path(L"missing"), L"*", 511, [](const DirEntry&) { return true; }),
              Enumeration::Missing);
}

// A folder another program holds open without sharing cannot be listed: an error, not an empty folder.
TEST(EnumerateDir, AFolderThatCannotBeReadIsAFailureNotAnEmptyFolder) {
    TempTree tree;
    tree.makeFile(L"held/inside", 1);
    HeldFile held(tree.path(L"held"));
    ASSERT_TRUE(held.held());
    int seen = 0;
    EXPECT_EQ(enumerateDir(tree.path(L"held"), L"*", 511, [&](const DirEntry&) { return ++seen > 0; }),
              Enumeration::Failed);
    EXPECT_EQ(seen, 0);
}

TEST(IsLink, OnlyNameSurrogatesAndUnknownTagsAreLinks) {
    constexpr std::uint32_t folder = FILE_ATTRIBUTE_DIRECTORY;
    constexpr std::uint32_t reparse = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT;
    const struct {
        std::uint32_t attributes;
        std::uint32_t tag;
        bool link;
    } cases[] = {
        {folder, 0, false},
        {folder, 0xA000000C, false},  // a tag without the attribute is left over, not a link
        {reparse, 0xA000000C, true},  // symbolic link
        {reparse, 0xA0000003, true},  // junction
        {reparse, 0xA000001B, true},  // another name surrogate
        {reparse, 0x2000ABCD, true},  // a third party's name surrogate
        {reparse, 0, true},           // Wine's Unix folder link: unknown, so a link
        {reparse, 0x9000701A, false}, // OneDrive's cloud folder
        {reparse, 0x9000001A, false}, // cloud files, other kinds
        {reparse, 0x80000013, false}, // deduplication
        {reparse, 0x80000017, false}, // Windows overlay filter
        {reparse, 0x0000ABCD, false}, // a third party's placeholder
        {FILE_ATTRIBUTE_REPARSE_POINT, 0xA000000C, true},
        {FILE_ATTRIBUTE_REPARSE_POINT, 0x9000701A, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isLink(c.attributes, c.tag), c.link) << std::hex << c.attributes << " tag " << c.tag;
}

TEST(EnumerateDir, ReportsSizesAndFolderBit) {
    TempTree tree;
    tree.makeFile(L"f", 12345);
    tree.makeDir(L"d");
    std::int64_t size = -1;
    bool fIsFolder = true, dIsFolder = false;
    enumerateDir(tree.root(), L"*", 511, [&](const DirEntry& e) {
        if (e.name == L"f") size = e.size, fIsFolder = e.isFolder();
        if (e.name == L"d") dIsFolder = e.isFolder();
        return true;
    });
    EXPECT_EQ(size, 12345);
    EXPECT_FALSE(fIsFolder);
    EXPECT_TRUE(dIsFolder);
}

TEST(Paths, JoinAndTrailingBackslash) {
    EXPECT_EQ(withTrailingBackslash(L""), L"\\");
    EXPECT_EQ(withTrailingBackslash(L"C:"), L"C:\\");
    EXPECT_EQ(withTrailingBackslash(L"C:\\a\\"), L"C:\\a\\");
    EXPECT_EQ(joinPath(L"C:\\a", L"b"), L"C:\\a\\b");
    EXPECT_EQ(joinPath(L"C:\\a\\", L"b"), L"C:\\a\\b");
    const std::wstring longDir = L"C:\\" + std::wstring(300, L'x');
    EXPECT_EQ(longPath(L"C:\\short"), L"C:\\short");
    EXPECT_EQ(longPath(longDir), L"\\\\?\\" + longDir);
    EXPECT_EQ(longPath(L"\\\\server\\share\\" + std::wstring(300, L'x')),
              L"\\\\?\\UNC\\server\\share\\" + std::wstring(300, L'x'));
    EXPECT_EQ(longPath(L"\\\\?\\" + longDir), L"\\\\?\\" + longDir);
}

// Copy and delete report the same way; the tree mixes folders (which never report) with files of sizes whose
// running sums are exact percentages.
class ProgressSequence : public DirUtilTest, public testing::WithParamInterface<bool> {};

TEST_P(ProgressSequence, OneReportPerFileInWalkOrder) {
    const bool copying = GetParam();
    tree.makeFile(L"src/a", 100);
    tree.makeFile(L"src/b", 100);
    tree.makeFile(L"src/c", 200);
    tree.makeDir(L"src/empty");
    tree.makeFile(L"src/sub/d", 300);
    tree.makeFile(L"src/sub/deeper/e", 100);
    tree.makeDir(L"dest");
    const std::vector<Report> expected = expectedReports(walkOrder(tree.path(L"src")));
    ASSERT_EQ(expected.size(), 5u);
    if (copying) {
        EXPECT_TRUE(copyDir(tree.path(L"src"), tree.path(L"dest"), L"copy", record));
        EXPECT_EQ(listTree(tree.path(L"dest/copy")), listTree(tree.path(L"src")));
    } else {
        EXPECT_TRUE(deleteDir(tree.path(L"src"), record));
        EXPECT_FALSE(tree.exists(L"src"));
    }
    EXPECT_EQ(reports, expected);
    EXPECT_EQ(reports.back().percent, 100);
}

INSTANTIATE_TEST_SUITE_P(CopyAndDelete, ProgressSequence, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& param) {
                             return param.param ? "Copy" : "Delete";
                         });

TEST_F(DirUtilTest, ThreeFilesReportQuarterHalfWhole) {
    tree.makeFile(L"src/one", 100);
    tree.makeFile(L"src/two", 100);
    tree.makeFile(L"src/three", 200);
    ASSERT_TRUE(copyDir(tree.path(L"src"), tree.root(), L"copy", record));
    // Which file comes when is up to the file system; the 200-byte one's place decides the sequence.
    const std::vector<WalkEntry> order = walkOrder(tree.path(L"src"));
    std::vector<int> percents;
    for (const Report& r : reports)
        percents.push_back(r.percent);
    const std::size_t bigAt =
        std::find_if(order.begin(), order.end(), [](auto& e) { return e.size == 200; }) - order.begin();
    const std::vector<std::vector<int>> byPlace = {{50, 75, 100}, {25, 75, 100}, {25, 50, 100}};
    ASSERT_LT(bigAt, 3u);
    EXPECT_EQ(percents, byPlace[bigAt]);
    EXPECT_EQ(reports,
              (std::vector<Report>{{byPlace[bigAt][0], 3, 1}, {byPlace[bigAt][1], 3, 2}, {100, 3, 3}}));
}

TEST_F(DirUtilTest, CopyHasTheSameFilesContentAndAttributes) {
    tree.makeFile(L"src/plain", 4000);
    tree.makeFile(L"src/hidden", 77);
    tree.makeFile(L"src/system", 5);
    tree.makeFile(L"src/d1/d2/deep", 65536 + 3);
    tree.makeFile(L"src/empty file", 0);
    tree.makeFile(L"src/Świat gry/zażółć.txt", "gęślą jaźń");
    tree.setAttributes(L"src/hidden", FILE_ATTRIBUTE_HIDDEN);
    tree.setAttributes(L"src/system", FILE_ATTRIBUTE_SYSTEM);
    ASSERT_TRUE(copyDir(tree.path(L"src"), tree.root(), L"copy", record));
    const std::vector<std::wstring> files = listTree(tree.path(L"src"));
    ASSERT_EQ(listTree(tree.path(L"copy")), files);
    for (const std::wstring& rel : files) {
        if (rel.back() == L'\\') continue;
        EXPECT_EQ(readFile(tree.path(L"copy\\" + rel)), readFile(tree.path(L"src\\" + rel))) << toUtf8(rel);
    }
    EXPECT_NE(tree.attributes(L"copy/hidden") & FILE_ATTRIBUTE_HIDDEN, 0u);
    EXPECT_NE(tree.attributes(L"copy/system") & FILE_ATTRIBUTE_SYSTEM, 0u);
    EXPECT_EQ(reports.size(), 6u);
}

TEST_F(DirUtilTest, CopyIntoAnExistingFolderFailsAndCopiesNothing) {
    tree.makeFile(L"src/a", 10);
    tree.makeFile(L"src/sub/b", 10);
    tree.makeFile(L"dest/copy/mine", 3);
    EXPECT_FALSE(copyDir(tree.path(L"src"), tree.path(L"dest"), L"copy", record));
    EXPECT_EQ(listTree(tree.path(L"dest")), (std::vector<std::wstring>{L"copy\\", L"copy\\mine"}));
    EXPECT_TRUE(reports.empty());
}

TEST_F(DirUtilTest, CopyIntoAMissingParentFails) {
    tree.makeFile(L"src/a", 10);
    EXPECT_FALSE(copyDir(tree.path(L"src"), tree.path(L"nowhere"), L"copy", record));
    EXPECT_FALSE(tree.exists(L"nowhere"));
    EXPECT_TRUE(reports.empty());
}

TEST_F(DirUtilTest, CopyOfAnEmptySourceMakesAnEmptyFolderWithoutReports) {
    tree.makeDir(L"src");
    EXPECT_TRUE(copyDir(tree.path(L"src"), tree.root(), L"copy", record));
    EXPECT_TRUE(folderExists(tree.path(L"copy")));
    EXPECT_TRUE(listTree(tree.path(L"copy")).empty());
    EXPECT_TRUE(reports.empty());
}

TEST_F(DirUtilTest, CopyRecreatesEmptySubFolders) {
    tree.makeDir(L"src/empty");
    tree.makeDir(L"src/a/b/c");
    tree.makeDir(L"src/hidden");
    tree.setAttributes(L"src/hidden", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_TRUE(copyDir(tree.path(L"src"), tree.root(), L"copy", record));
    EXPECT_EQ(listTree(tree.path(L"copy")),
              (std::vector<std::wstring>{L"a\\", L"a\\b\\", L"a\\b\\c\\", L"empty\\", L"hidden\\"}));
    EXPECT_TRUE(reports.empty());
}

TEST_F(DirUtilTest, CopyIntoItsOwnSourceLeavesTheNewFolderOut) {
    tree.makeFile(L"src/a", 10);
    tree.makeFile(L"src/sub/b", 30);
    EXPECT_TRUE(copyDir(tree.path(L"src"), tree.path(L"src"), L"copy", record));
    // The new folder is met by the walk as an entry of its source; it is made once, empty, and not entered.
    EXPECT_EQ(listTree(tree.path(L"src/copy")),
              (std::vector<std::wstring>{L"a", L"copy\\", L"sub\\", L"sub\\b"}));
    EXPECT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports.back(), (Report{100, 2, 2}));
}

TEST_F(DirUtilTest, FirstFailingFileStopsTheWholeCopy) {
    for (const wchar_t* rel : {L"src/f1", L"src/f2", L"src/s1/g1", L"src/s1/g2", L"src/s1/g3", L"src/s2/h1",
                               L"src/s2/h2", L"src/f3"})
        tree.makeFile(rel, 10);
    tree.makeDir(L"src/s3");
    const std::vector<WalkEntry> order = walkOrder(tree.path(L"src"));
    // The middle file of the walk, so there is something to copy before it and something left after it.
    std::vector<std::size_t> fileAt;
    for (std::size_t i = 0; i < order.size(); ++i)
        if (!order[i].folder) fileAt.push_back(i);
    const std::size_t heldAt = fileAt[fileAt.size() / 2];
    HeldFile held(tree.path(L"src\\" + order[heldAt].rel));
    ASSERT_TRUE(held.held());

    EXPECT_FALSE(copyDir(tree.path(L"src"), tree.root(), L"copy", record));
    for (std::size_t i = 0; i < order.size(); ++i) {
        const bool before = i < heldAt;
        // A folder holding the failing file was entered before it, so it exists in the copy.
        const bool holdsHeld = order[i].folder && order[heldAt].rel.rfind(order[i].rel, 0) == 0;
        EXPECT_EQ(tree.exists(L"copy\\" + order[i].rel), before || holdsHeld) << toUtf8(order[i].rel);
    }
    EXPECT_EQ(reports.size(), fileAt.size() / 2);
}

TEST_F(DirUtilTest, DeleteRemovesReadOnlyHiddenAndSystemFiles) {
    tree.makeFile(L"doomed/ro", 10);
    tree.makeFile(L"doomed/sub/ro2", 10);
    tree.makeFile(L"doomed/sub/hs", 10);
    tree.makeFile(L"doomed/plain", 10);
    tree.setAttributes(L"doomed/ro", FILE_ATTRIBUTE_READONLY);
    tree.setAttributes(L"doomed/sub/ro2", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE);
    tree.setAttributes(L"doomed/sub/hs",
                       FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_READONLY);
    EXPECT_TRUE(deleteDir(tree.path(L"doomed"), record));
    EXPECT_FALSE(tree.exists(L"doomed"));
    EXPECT_EQ(reports.size(), 4u);
}

TEST_F(DirUtilTest, DeleteWithAHeldFileInASubFolderKeepsItsFolders) {
    for (const wchar_t* rel : {L"doomed/a", L"doomed/s1/x", L"doomed/s1/y", L"doomed/s2/x", L"doomed/s3/x",
                               L"doomed/s4/x", L"doomed/b"})
        tree.makeFile(rel, 10);
    // The held file goes into the sub-folder the walk meets first, so entries come after the failure.
    const std::vector<WalkEntry> order = walkOrder(tree.path(L"doomed"));
    const auto firstFolder =
        std::find_if(order.begin(), order.end(), [](const WalkEntry& e) { return e.folder; });
    ASSERT_NE(firstFolder, order.end());
    const std::wstring sub = firstFolder->rel; // ends with '\'
    tree.makeFile(L"doomed\\" + sub + L"held", 10);
    HeldFile held(tree.path(L"doomed\\" + sub + L"held"));
    ASSERT_TRUE(held.held());

    EXPECT_FALSE(deleteDir(tree.path(L"doomed"), record));
    EXPECT_TRUE(tree.exists(L"doomed\\" + sub + L"held"));
    EXPECT_TRUE(folderExists(tree.path(L"doomed\\" + sub)));
    EXPECT_TRUE(folderExists(tree.path(L"doomed")));
    // A sub-folder that cannot be emptied does not stop the walk of its parent: all the rest is gone.
    std::vector<std::wstring> left = listTree(tree.path(L"doomed"));
    left.erase(std::remove_if(left.begin(), left.end(),
                              [&](const std::wstring& rel) { return rel.rfind(sub, 0) == 0; }),
               left.end());
    EXPECT_TRUE(left.empty()) << toUtf8(left.front());
    for (const Report& r : reports)
        EXPECT_EQ(r.filesTotal, 8);
}

TEST_F(DirUtilTest, DeleteOfAMissingFolderFails) {
    EXPECT_FALSE(deleteDir(tree.path(L"missing"), record));
    EXPECT_TRUE(reports.empty());
}

TEST_F(DirUtilTest, EmptyFilesReportPercentByFiles) {
    for (const wchar_t* rel : {L"src/a", L"src/b", L"src/sub/c", L"src/d"})
        tree.makeFile(rel, 0);
    ASSERT_TRUE(copyDir(tree.path(L"src"), tree.root(), L"copy", record));
    EXPECT_EQ(reports, (std::vector<Report>{{25, 4, 1}, {50, 4, 2}, {75, 4, 3}, {100, 4, 4}}));
    reports.clear();
    ASSERT_TRUE(deleteDir(tree.path(L"copy"), record));
    EXPECT_EQ(reports, (std::vector<Report>{{25, 4, 1}, {50, 4, 2}, {75, 4, 3}, {100, 4, 4}}));
}

TEST_F(DirUtilTest, TreeDeeperThan300CharactersIsWalkedBothWays) {
    std::wstring rel = L"src";
    while (tree.path(rel).size() < 330)
        rel += L"\\" + std::wstring(40, L'g');
    tree.makeFile(rel + L"\\bottom file.dat", 1000);
    tree.makeFile(L"src/top", 24);
    ASSERT_TRUE(tree.exists(rel + L"\\bottom file.dat"));
    std::int64_t bytes = 0, files = 0;
    measureDir(tree.path(L"src"), bytes, files);
    EXPECT_EQ(bytes, 1024);
    EXPECT_EQ(files, 2);

    ASSERT_TRUE(copyDir(tree.path(L"src"), tree.root(), L"copy", record));
    const std::wstring copied = tree.path(L"copy" + rel.substr(3) + L"\\bottom file.dat");
    ASSERT_GT(copied.size(), 300u);
    EXPECT_EQ(readFile(copied), patternContent(1000));
    EXPECT_EQ(reports.size(), 2u);

    EXPECT_TRUE(deleteDir(tree.path(L"src"), record));
    EXPECT_FALSE(tree.exists(L"src"));
    EXPECT_TRUE(deleteDir(tree.path(L"copy"), record));
    EXPECT_FALSE(tree.exists(L"copy"));
}

class LinkTest : public DirUtilTest {
  protected:
    void SetUp() override {
        DirUtilTest::SetUp();
        tree.makeFile(L"outside/f1", 11);
        tree.makeFile(L"outside/sub/f2", 22);
    }
    void link(const std::wstring& rel, const std::wstring& targetRel) {
        ASSERT_TRUE(makeUnixSymlink(tree.path(rel), tree.path(targetRel))) << toUtf8(rel);
        const std::uint32_t attributes = tree.attributes(rel);
        ASSERT_NE(attributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
        ASSERT_NE(attributes & FILE_ATTRIBUTE_REPARSE_POINT, 0u);
    }
};

TEST_F(LinkTest, DeleteNeverRemovesTheLinkTargetsFiles) {
    tree.makeFile(L"doomed/own", 5);
    tree.makeFile(L"doomed/deep/own2", 5);
    link(L"doomed/deep/ln", L"outside");
    const std::vector<std::wstring> before = listTree(tree.path(L"outside"));
    const bool deleted = deleteDir(tree.path(L"doomed"), record);
    EXPECT_EQ(listTree(tree.path(L"outside")), before);
    EXPECT_EQ(readFile(tree.path(L"outside/sub/f2")), patternContent(22));
    // Counted the way it deletes: the two own files, not the link's.
    for (const Report& r : reports)
        EXPECT_EQ(r.filesTotal, 2);
    EXPECT_FALSE(tree.exists(L"doomed/own"));
    if (underWine()) {
        // Wine removes a folder link only by removing its target, which holds files, so the link stays.
        EXPECT_FALSE(deleted);
        EXPECT_TRUE(tree.exists(L"doomed/deep/ln"));
    } else {
        EXPECT_TRUE(deleted);
        EXPECT_FALSE(tree.exists(L"doomed"));
    }
}

TEST_F(LinkTest, DeleteOfALinkItselfNeverEmptiesItsTarget) {
    link(L"ln", L"outside");
    const std::vector<std::wstring> before = listTree(tree.path(L"outside"));
    const bool deleted = deleteDir(tree.path(L"ln"), record);
    EXPECT_EQ(listTree(tree.path(L"outside")), before);
    EXPECT_TRUE(reports.empty());
    // Under Wine the link can only be removed by removing its target, which holds files.
    EXPECT_EQ(deleted, !underWine());
}

TEST_F(LinkTest, CopyFollowsALinkAndCopiesTheTargetsFiles) {
    tree.makeFile(L"src/own", 5);
    link(L"src/ln", L"outside");
    std::int64_t bytes = 0, files = 0;
    measureDir(tree.path(L"src"), bytes, files);
    EXPECT_EQ(files, 3);
    EXPECT_EQ(bytes, 38);
    ASSERT_TRUE(copyDir(tree.path(L"src"), tree.root(), L"copy", record));
    EXPECT_EQ(listTree(tree.path(L"copy")),
              (std::vector<std::wstring>{L"ln\\", L"ln\\f1", L"ln\\sub\\", L"ln\\sub\\f2", L"own"}));
    EXPECT_EQ(tree.attributes(L"copy/ln") & FILE_ATTRIBUTE_REPARSE_POINT, 0u) << "a real folder, not a link";
    EXPECT_EQ(readFile(tree.path(L"copy/ln/sub/f2")), patternContent(22));
    EXPECT_EQ(reports.size(), 3u);
    EXPECT_EQ(reports.back(), (Report{100, 3, 3}));
}

TEST_F(LinkTest, LinksBackUpTheTreeDoNotLoop) {
    // top/src holds links to itself and to top; top also holds a file reached only through the link.
    tree.makeFile(L"top/beside", 7);
    tree.makeFile(L"top/src/own", 5);
    tree.makeFile(L"top/src/a/f", 3);
    link(L"top/src/a/self", L"top/src");
    link(L"top/src/a/up", L"top");
    std::int64_t bytes = 0, files = 0;
    measureDir(tree.path(L"top/src"), bytes, files);
    EXPECT_EQ(files, 3); // own, a/f and, through up, beside
    EXPECT_EQ(bytes, 15);

    TempTree elsewhere;
    ASSERT_TRUE(copyDir(tree.path(L"top/src"), elsewhere.root(), L"copy", record));
    // Folders already on the path are made empty and not entered.
    EXPECT_EQ(listTree(elsewhere.path(L"copy")),
              (std::vector<std::wstring>{L"a\\", L"a\\f", L"a\\self\\", L"a\\up\\", L"a\\up\\beside",
                                         L"a\\up\\src\\", L"own"}));
    EXPECT_EQ(reports.size(), 3u);
}

// The copy folder's name file: present at every report but the last, gone after it.
std::wstring watchedNameFile;
std::vector<bool> nameFileAtReport;

void recordWithNameFile(std::uint8_t percent, std::int64_t filesTotal, std::int64_t filesDone) {
    record(percent, filesTotal, filesDone);
    nameFileAtReport.push_back(pathExists(watchedNameFile));
}

// A file held right in .minecraft ends that folder's walk with false, and the walk of the copy folder goes on
// to the next entry; one held deeper leaves a sub-folder that cannot be removed.
TEST_F(DirUtilTest, TheNameFileGoesLastAndStaysWhileAnythingElseIsLeft) {
    for (const wchar_t* heldRel : {L"copy/.minecraft/launcher_log.txt", L"copy/.minecraft/logs/latest.log"}) {
        SCOPED_TRACE(toUtf8(heldRel));
        reports.clear();
        tree.makeFile(L"copy/name", "Kopia\r\nopis\r\n");
        for (const wchar_t* rel : {L"copy/.minecraft/options.txt", L"copy/.minecraft/saves/w/level.dat",
                                   L"copy/.minecraft/versions/v.jar", L"copy/.minecraft/logs/latest.log",
                                   L"copy/.minecraft/launcher_log.txt", L"copy/inne.txt", L"copy/zz/plik"})
            tree.makeFile(rel, 10);
        watchedNameFile = tree.path(L"copy/name");
        {
            HeldFile held(tree.path(heldRel));
            ASSERT_TRUE(held.held());
            nameFileAtReport.clear();
            EXPECT_FALSE(deleteDir(tree.path(L"copy"), recordWithNameFile));
            EXPECT_EQ(readFile(tree.path(L"copy/name")), "Kopia\r\nopis\r\n");
            EXPECT_TRUE(tree.exists(heldRel));
            for (bool present : nameFileAtReport)
                EXPECT_TRUE(present);
        }
        reports.clear();
        nameFileAtReport.clear();
        EXPECT_TRUE(deleteDir(tree.path(L"copy"), recordWithNameFile));
        EXPECT_FALSE(tree.exists(L"copy"));
        ASSERT_FALSE(nameFileAtReport.empty());
        EXPECT_FALSE(nameFileAtReport.back()) << "the last report is the name file's";
        nameFileAtReport.pop_back();
        for (bool present : nameFileAtReport)
            EXPECT_TRUE(present);
        EXPECT_EQ(reports.back().percent, 100);
        EXPECT_EQ(reports.back().filesDone, reports.back().filesTotal);
    }
}

// The folder-entry seam swaps these two names, so a walk meets two files of one folder in the other order.
bool swapNameAndHeld = false;
void swapNameAndHeldSeam(DirEntry& entry) {
    if (!swapNameAndHeld || entry.isFolder()) return;
    if (entry.name == L"name")
        entry.name = L"held";
    else if (entry.name == L"held")
        entry.name = L"name";
}

TEST_F(DirUtilTest, ANameFileDeeperDownIsAnOrdinaryFile) {
    // Only the top's name file keeps a copy listed and waits for the end; one inside goes in walk order like any
    // file, so it is gone when the walk met it before the file it cannot delete, and left when the walk stopped
    // first.
    for (const bool nameFirst : {true, false}) {
        SCOPED_TRACE(nameFirst ? "name listed before the held file" : "name listed after the held file");
        TempTree own;
        own.makeFile(L"copy/.minecraft/name", 5);
        own.makeFile(L"copy/.minecraft/held", 5);
        const std::vector<WalkEntry> order = walkOrder(own.path(L"copy/.minecraft"));
        ASSERT_EQ(order.size(), 2u);
        swapNameAndHeld = (order.front().rel == L"name") != nameFirst;
        {
            HeldFile held(own.path(L"copy/.minecraft/held"));
            ASSERT_TRUE(held.held());
            setEntrySeam(swapNameAndHeldSeam);
            EXPECT_FALSE(deleteDir(own.path(L"copy"), record));
            setEntrySeam(nullptr);
        }
        EXPECT_TRUE(own.exists(L"copy/.minecraft/held"));
        EXPECT_EQ(own.exists(L"copy/.minecraft/name"), !nameFirst);
    }
}

TEST_F(DirUtilTest, CopyFailsWhenASubFolderCannotBeRead) {
    tree.makeFile(L"src/a", 10);
    tree.makeFile(L"src/locked/b", 10);
    tree.makeFile(L"src/locked/c", 10);
    HeldFile held(tree.path(L"src/locked"));
    ASSERT_TRUE(held.held());
    // Measuring keeps going past what it cannot read.
    std::int64_t bytes = 0, files = 0;
    measureDir(tree.path(L"src"), bytes, files);
    EXPECT_EQ(files, 1);
    EXPECT_FALSE(copyDir(tree.path(L"src"), tree.root(), L"copy", record));
    EXPECT_TRUE(folderExists(tree.path(L"copy/locked")));
    EXPECT_FALSE(tree.exists(L"copy/locked/b"));
}

TEST_F(DirUtilTest, CopyOfAMissingSourceIsAnEmptyCopy) {
    EXPECT_TRUE(copyDir(tree.path(L"missing"), tree.root(), L"copy", record));
    EXPECT_TRUE(folderExists(tree.path(L"copy")));
    EXPECT_TRUE(reports.empty());
}

TEST_F(LinkTest, DeleteLeavesLinkedFoldersEmptyOrNotWhereTheyAre) {
    tree.makeDir(L"emptyOutside");
    tree.makeFile(L"doomed/name", "n\r\n");
    tree.makeFile(L"doomed/.minecraft/own", 5);
    link(L"doomed/.minecraft/toEmpty", L"emptyOutside");
    link(L"doomed/.minecraft/toFull", L"outside");
    const std::vector<std::wstring> before = listTree(tree.path(L"outside"));
    const bool deleted = deleteDir(tree.path(L"doomed"), record);
    EXPECT_TRUE(folderExists(tree.path(L"emptyOutside")));
    EXPECT_TRUE(listTree(tree.path(L"emptyOutside")).empty());
    EXPECT_EQ(listTree(tree.path(L"outside")), before);
    if (underWine()) {
        // A link can be removed there only through its target, so the links stay and the copy with them.
        EXPECT_FALSE(deleted);
        EXPECT_TRUE(tree.exists(L"doomed/name"));
    } else {
        EXPECT_TRUE(deleted);
        EXPECT_FALSE(tree.exists(L"doomed"));
    }
}

TEST_F(LinkTest, DeleteOfALinkToAnEmptyFolderLeavesThatFolder) {
    tree.makeDir(L"emptyOutside");
    link(L"ln", L"emptyOutside");
    const bool deleted = deleteDir(tree.path(L"ln"), record);
    EXPECT_TRUE(folderExists(tree.path(L"emptyOutside")));
    EXPECT_EQ(deleted, !underWine());
    EXPECT_TRUE(reports.empty());
}

// Wine cannot make a cloud folder, so the seam gives real folders the reparse attribute and a chosen tag.
std::uint32_t seamTag = 0;
void tagMarkedFolders(DirEntry& entry) {
    if (entry.isFolder() && entry.name.rfind(L"marked", 0) == 0) {
        entry.attributes |= FILE_ATTRIBUTE_REPARSE_POINT;
        entry.reparseTag = seamTag;
    }
}

class TaggedFolders : public DirUtilTest {
  protected:
    void SetUp() override {
        DirUtilTest::SetUp();
        setEntrySeam(tagMarkedFolders);
    }
    void TearDown() override { setEntrySeam(nullptr); }
};

TEST_F(TaggedFolders, DeleteEntersCloudFoldersAndNeverLinks) {
    const struct {
        std::uint32_t tag;
        bool entered;
    } cases[] = {
        {0x9000701A, true}, {0x80000013, true}, {0xA000000C, false}, {0xA0000003, false}, {0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.tag);
        seamTag = c.tag;
        reports.clear();
        tree.makeFile(L"copy/name", "n\r\n");
        tree.makeFile(L"copy/marked/a", 10);
        tree.makeFile(L"copy/marked/sub/b", 10);
        tree.makeFile(L"copy/plain/c", 10);
        const bool deleted = deleteDir(tree.path(L"copy"), record);
        EXPECT_EQ(deleted, c.entered);
        if (c.entered) {
            EXPECT_FALSE(tree.exists(L"copy"));
            EXPECT_EQ(reports.back(), (Report{100, 4, 4}));
        } else {
            // Seen as a link, it is never entered: what it holds stays, and so does the copy.
            EXPECT_TRUE(tree.exists(L"copy/marked/sub/b"));
            EXPECT_TRUE(tree.exists(L"copy/name"));
            for (const Report& r : reports)
                EXPECT_EQ(r.filesTotal, 2);
            ASSERT_TRUE(removeTree(tree.path(L"copy")));
        }
    }
}

TEST_F(TaggedFolders, ACloudFolderPassedToDeleteIsDeletedLikeAFolder) {
    seamTag = 0x9000701A;
    tree.makeFile(L"marked copy/name", "n\r\n");
    tree.makeFile(L"marked copy/.minecraft/a", 10);
    EXPECT_TRUE(deleteDir(tree.path(L"marked copy"), record));
    EXPECT_FALSE(tree.exists(L"marked copy"));
    EXPECT_EQ(reports.size(), 2u);
}

} // namespace

// The longest name a folder may have is 255 UTF-16 units; the console devices are refused by their whole
// name only.
TEST(WindowsKeepsDirName, TheLengthLimitAndTheConsoleDevices) {
    const struct {
        std::wstring name;
        bool kept;
    } cases[] = {{std::wstring(255, L'a'), true}, {std::wstring(256, L'a'), false},
                 {L"CONIN$", false},            {L"conout$.log", false},
                 {L"CONIN$x", true},            {L"CONOUT", true},
                 {L"xCONIN$", true}};
    for (const auto& c : cases)
        EXPECT_EQ(windowsKeepsDirName(c.name), c.kept) << c.name.size() << " units";
}
