// The embedded font and its installation, the styled buttons and the word-wrapped text.
#include "LookFixture.h"

#include "ui/MCButtons.h"
#include "ui/Resources.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <mmsystem.h>

#include <cmath>
#include <string>
#include <vector>

using tk::TBitmap;
using tk::TColor;

namespace {

constexpr TColor kWhite = 0xFFFFFF;
// Decimal for 0x3F3F3F, a dark grey. Its three channels are equal, so the order of red and blue
// does not matter.
constexpr TColor kShadow = 4144959;

// Name of the face GDI really chose for the font, which can differ from the one asked for when
// that is not installed. The font is selected out again before returning, because the caller may
// delete it and a font must not be deleted while a device context holds it.
std::wstring faceOf(HFONT font) {
    TBitmap scratch(1, 1);
    HDC dc = scratch.canvas().handle();
    HGDIOBJ old = SelectObject(dc, font);
    wchar_t face[LF_FACESIZE] = {};
    GetTextFaceW(dc, LF_FACESIZE, face);
    SelectObject(dc, old);
    return face;
}

// A LOGFONT of its own: Wine hands out a cached face for any LOGFONT it has seen before, so only a height
// never asked for shows what the system resolves "Minecraft" to right now.
std::wstring faceOfFreshFont(int pixelHeight) {
    LOGFONTW lf{};
    // A negative height asks for the em height in pixels; a positive one would mean the cell
    // height, with the internal leading included.
    lf.lfHeight = -pixelHeight;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfQuality = NONANTIALIASED_QUALITY;
    wcscpy(lf.lfFaceName, L"Minecraft");
    HFONT font = CreateFontIndirectW(&lf);
    std::wstring face = faceOf(font);
    DeleteObject(font);
    return face;
}

// Relies on a new TBitmap being black. The clear brush keeps textOut from painting a box behind
// the letters, so any pixel that is not black is ink.
TBitmap blackBitmap(int w, int h) {
    TBitmap b(w, h);
    b.canvas().Brush.Style = tk::BrushStyle::Clear;
    b.canvas().Font.Color = kWhite;
    return b;
}

// ---- Font ------------------------------------------------------------------------------------------

TEST(Font, IsTheEmbeddedFaceAtEverySizeTheProgramUses) {
    ensureLookLoaded();
    for (int points : {8, 12, 14, 18}) EXPECT_EQ(faceOf(tk::cachedFont(L"Minecraft", points)), L"Minecraft") << points;
}

TEST(Font, WidthsAreTheGlyphAdvances) {
    ensureLookLoaded();
    const EmbeddedFontMetrics& metrics = embeddedFontMetrics();
    // The numbers below rest on this: with 128 units to a font pixel, an em of 1024 units is 8
    // font pixels, which makes 16 screen pixels a scale of 2 and 24 a scale of 3.
    ASSERT_EQ(metrics.unitsPerEm, 1024);
    const std::wstring sample = L"AWimy .,:09'\"ąćęłńóśźżĄĆĘŁŃÓŚŹŻ";
    for (wchar_t ch : sample) EXPECT_TRUE(metrics.mapped(ch)) << int(ch);

    // At 12 and 18 points a font pixel of 128 units is exactly 2 and 3 screen pixels, so the widths are
    // exact; at 8 and 14 the rasteriser's hinting may round a glyph either way, by less than a pixel.
    for (int points : {8, 12, 14, 18}) {
        const bool exact = points == 12 || points == 18;
        int ppem = tk::pointsToPixels(points);
        TBitmap b(1, 1);
        // Sets the canvas's own font for textWidth further down. The character widths are read
        // from the device context directly, so the same font is also selected there by hand.
        b.canvas().Font.Size = points;
        HDC dc = b.canvas().handle();
        HGDIOBJ old = SelectObject(dc, tk::cachedFont(L"Minecraft", points));
        for (wchar_t ch : sample) {
            ABC abc{};
            ASSERT_TRUE(GetCharABCWidthsW(dc, ch, ch, &abc));
            // The advance is the space before the glyph, its box and the space after it. The outer
            // two may be negative while abcB is unsigned, so it is cast to keep the sum signed.
            int width = abc.abcA + int(abc.abcB) + abc.abcC;
            // The advance before any rounding. At 8 points the em is 11 pixels at 96 dpi, so a
            // glyph of 6 font pixels, 768 units, comes to 8.25 and a width of 8 or 9 passes.
            double scaled = double(metrics.advance(ch)) * ppem / metrics.unitsPerEm;
            if (exact)
                EXPECT_EQ(width, metrics.pixelAdvance(ch, ppem)) << points << " pt, character " << int(ch);
            else
                EXPECT_LT(std::abs(width - scaled), 1.0) << points << " pt, character " << int(ch);
        }
        // The old font goes back before textWidth, so that call measures with the canvas's own
        // font setting and not with one left over from this loop.
        SelectObject(dc, old);
        if (exact) {
            EXPECT_EQ(b.canvas().textWidth(sample), metrics.pixelWidth(sample, ppem)) << points << " pt";
        }
    }
}

TEST(Font, PolishLetterDrawsItsOwnGlyph) {
    ensureLookLoaded();
    // Each text is drawn at the same place in a bitmap of the same size, so two results differ
    // only if their glyphs do.
    auto draw = [](const std::wstring& text) {
        TBitmap b = blackBitmap(40, 40);
        b.canvas().Font.Size = 18;
        b.canvas().textOut(4, 4, text);
        return b;
    };
    TBitmap zDot = draw(L"ż"), z = draw(L"z");
    // The .notdef glyph, which a letter missing from the character map would show.
    TBitmap notdef = blackBitmap(40, 40);
    {
        HDC dc = notdef.canvas().handle();
        HGDIOBJ old = SelectObject(dc, tk::cachedFont(L"Minecraft", 18));
        // In a TrueType font glyph 0 is .notdef. With ETO_GLYPH_INDEX the text pointer is read as
        // 16-bit glyph numbers instead of characters, hence the cast in the call.
        WORD glyph = 0;
        ExtTextOutW(dc, 4, 4, ETO_GLYPH_INDEX, nullptr, reinterpret_cast<LPCWSTR>(&glyph), 1, nullptr);
        SelectObject(dc, old);
    }
    // Checked first because a blank picture would also differ from the other two and so pass the
    // comparisons below.
    EXPECT_GT(countPixels(zDot, kWhite), 0);
    EXPECT_FALSE(samePixels(zDot, z));
    EXPECT_FALSE(samePixels(zDot, notdef));
}

// TMP and TEMP pointed at a folder of the test's own; the font is registered again from the real
// temporary folder afterwards, so later tests see the same state as before.
class FontFile : public testing::Test {
protected:
    // The order matters: the look is loaded while the real temporary folder is in force, then the
    // variables are saved, and only at the end are they pointed at the new folder, which itself
    // lies under the real one.
    void SetUp() override {
        ensureLookLoaded();
        for (auto& v : saved_) {
            wchar_t buffer[32768];
            DWORD n = GetEnvironmentVariableW(v.name, buffer, 32768);
            // A length of 0 means there is nothing to keep, and one of 32768 or more that the
            // value did not fit. In both cases the variable counts as absent and TearDown deletes
            // it.
            v.present = n > 0 && n < 32768;
            if (v.present) v.value.assign(buffer, n);
        }
        wchar_t temp[MAX_PATH + 1];
        DWORD n = GetTempPathW(MAX_PATH + 1, temp);
        ASSERT_GT(n, 0u);
        // The counter keeps the tests of one process apart and the process id keeps processes
        // apart, so CreateDirectoryW does not meet a folder of the same name from another test now
        // running.
        static int counter = 0;
        folder_ = std::wstring(temp, n) + L"tarrowin-fontfile-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                  std::to_wstring(++counter);
        ASSERT_TRUE(CreateDirectoryW(folder_.c_str(), nullptr));
        pointTempAt(folder_);
    }
    // The font is given up first, so its file in the test's folder is no longer in use when
    // removeAll gets to it. The variables must be back before installFont, which would otherwise
    // write the font into the folder about to be deleted.
    void TearDown() override {
        lookResources().removeFont();
        for (auto& v : saved_) SetEnvironmentVariableW(v.name, v.present ? v.value.c_str() : nullptr);
        lookResources().installFont();
        removeAll(folder_);
    }

    // GetTempPathW looks at TMP before TEMP. Setting both means the answer does not depend on
    // which one is read.
    static void pointTempAt(const std::wstring& dir) {
        SetEnvironmentVariableW(L"TMP", dir.c_str());
        SetEnvironmentVariableW(L"TEMP", dir.c_str());
    }
    std::wstring fontFile() const { return folder_ + L"\\mcfont.ttf"; }
    // Replaces the whole content, as CREATE_ALWAYS empties an existing file. ASSERT_NE needs a
    // void function and leaves only this helper, so after a failed open the calling test goes on
    // with the failure recorded.
    static void writeFile(const std::wstring& path, const std::string& content) {
        HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        DWORD written = 0;
        WriteFile(h, content.data(), DWORD(content.size()), &written, nullptr);
        CloseHandle(h);
    }
    static std::string readFile(const std::wstring& path) {
        HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        // A marker instead of an empty string, so that a file which is not there differs from one
        // of zero bytes. A file held open without sharing gives the same marker.
        if (h == INVALID_HANDLE_VALUE) return "<missing>";
        std::string content;
        char chunk[4096];
        DWORD got = 0;
        while (ReadFile(h, chunk, sizeof chunk, &got, nullptr) && got > 0) content.append(chunk, got);
        CloseHandle(h);
        return content;
    }
    // Names of the files and folders directly in dir, in the order the file system gives. A folder
    // that cannot be listed gives an empty list, just as an empty one does.
    static std::vector<std::wstring> namesIn(const std::wstring& dir) {
        std::vector<std::wstring> names;
        WIN32_FIND_DATAW data;
        HANDLE find = FindFirstFileW((dir + L"\\*").c_str(), &data);
        if (find == INVALID_HANDLE_VALUE) return names;
        do {
            std::wstring name = data.cFileName;
            if (name != L"." && name != L"..") names.push_back(name);
        } while (FindNextFileW(find, &data));
        FindClose(find);
        return names;
    }
    // Works from the inside out, since RemoveDirectoryW takes only empty folders. namesIn has
    // closed its search handle before the first deletion, so the folder is not held open by the
    // listing.
    static void removeAll(const std::wstring& dir) {
        for (const auto& name : namesIn(dir)) {
            std::wstring path = dir + L"\\" + name;
            if (GetFileAttributesW(path.c_str()) & FILE_ATTRIBUTE_DIRECTORY) removeAll(path);
            else DeleteFileW(path.c_str());
        }
        RemoveDirectoryW(dir.c_str());
    }

    // One variable as it was before the test. present tells a variable to be written back from one
    // to be deleted.
    struct Saved {
        const wchar_t* name;
        bool present = false;
        std::wstring value;
    };
    Saved saved_[2] = {{L"TMP", false, {}}, {L"TEMP", false, {}}};
    std::wstring folder_;
};

TEST_F(FontFile, TempDirIsTheSystemsWithItsTrailingBackslash) { EXPECT_EQ(getTempDir(), folder_ + L"\\"); }

TEST_F(FontFile, MissingFileIsWrittenWithExactlyTheEmbeddedBytes) {
    std::string_view embedded = embeddedResource(L"MCFONT", RT_RCDATA);
    // With an empty resource the comparison below would be satisfied by an empty file.
    ASSERT_FALSE(embedded.empty());
    lookResources().installFont();
    EXPECT_EQ(readFile(fontFile()), embedded);
    EXPECT_EQ(namesIn(folder_), std::vector<std::wstring>{L"mcfont.ttf"}); // nothing half-written left behind
}

TEST_F(FontFile, AFileOfThatNameWithOtherBytesIsReplacedWhole) {
    const std::string embedded(embeddedResource(L"MCFONT", RT_RCDATA));
    std::string oneByteOff = embedded;
    // Flipping one bit in the middle keeps the length, so this content is told from the font only
    // by comparing bytes. The other contents are a short text, the font's first 100 bytes, an
    // empty file and the font with one byte too many.
    oneByteOff[oneByteOff.size() / 2] ^= 1;
    for (const std::string& content : {std::string("not a font at all"), embedded.substr(0, 100), std::string(),
                                       oneByteOff, embedded + "x"}) {
        SCOPED_TRACE(content.size());
        writeFile(fontFile(), content);
        lookResources().installFont();
        // EXPECT_TRUE on the comparison, as EXPECT_EQ would print the bytes of both fonts when it
        // fails.
        EXPECT_TRUE(readFile(fontFile()) == embedded);
        EXPECT_EQ(namesIn(folder_), std::vector<std::wstring>{L"mcfont.ttf"});
    }
}

TEST_F(FontFile, TheEmbeddedFontIsNotWrittenAgain) {
    writeFile(fontFile(), std::string(embeddedResource(L"MCFONT", RT_RCDATA)));
    // The right to write attributes is enough for SetFileTime and leaves the content untouched.
    HANDLE h = CreateFileW(fontFile().c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    const FILETIME old{0x2A69C000u, 0x01D5D2A0u}; // a day in 2020
    SetFileTime(h, nullptr, nullptr, &old);
    CloseHandle(h);
    lookResources().installFont();
    WIN32_FILE_ATTRIBUTE_DATA data{};
    // A file written again would carry the present time, so an unchanged time stamp shows that
    // installFont found the right bytes and left the file as it was. Both halves of the 64-bit
    // time have to match.
    ASSERT_TRUE(GetFileAttributesExW(fontFile().c_str(), GetFileExInfoStandard, &data));
    EXPECT_EQ(data.ftLastWriteTime.dwHighDateTime, old.dwHighDateTime);
    EXPECT_EQ(data.ftLastWriteTime.dwLowDateTime, old.dwLowDateTime);
}

TEST_F(FontFile, AFileThatCannotBeReplacedIsLeftAndNothingHalfWrittenStays) {
    writeFile(fontFile(), "an older font, held");
    // A share mode of 0 refuses other attempts to open the file for reading, writing or deleting
    // while this handle is open, so installFont can neither read nor replace it.
    HANDLE held = CreateFileW(fontFile().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    lookResources().installFont();
    // Must come before readFile, which would be refused as well and return "<missing>".
    CloseHandle(held);
    EXPECT_EQ(readFile(fontFile()), "an older font, held");
    EXPECT_EQ(namesIn(folder_), std::vector<std::wstring>{L"mcfont.ttf"});
}

TEST_F(FontFile, UnwritableTempFolderLetsStartUpGoOn) {
    std::wstring missing = folder_ + L"\\no such folder";
    pointTempAt(missing);
    lookResources().installFont();
    // installFont has not created the missing folder. The bitmaps come from the program's
    // resources, so loading them afterwards works without the temporary folder.
    EXPECT_EQ(GetFileAttributesW(missing.c_str()), INVALID_FILE_ATTRIBUTES);
    lookResources().loadBitmaps();
    EXPECT_EQ(lookResources().bmpBG.width(), 48);
}

TEST_F(FontFile, TempPathLongerThanMaxPathWritesNothingElsewhere) {
    // The current folder is where a path gone wrong would land as a relative one; here it is an empty folder
    // of the test's own, and the temporary folder a path under it that does not exist.
    const std::wstring current = folder_ + L"\\current";
    ASSERT_TRUE(CreateDirectoryW(current.c_str(), nullptr));
    wchar_t saved[MAX_PATH + 1] = {};
    ASSERT_GT(GetCurrentDirectoryW(MAX_PATH + 1, saved), 0u);
    ASSERT_TRUE(SetCurrentDirectoryW(current.c_str()));
    // The two long names and the backslash between them are 301 characters by themselves, already
    // past MAX_PATH, which is 260.
    pointTempAt(folder_ + L"\\" + std::wstring(150, L'a') + L"\\" + std::wstring(150, L'b'));
    lookResources().installFont();
    // Put back before the checks. A process's current folder cannot be removed, so TearDown would
    // otherwise leave the test's folder behind.
    SetCurrentDirectoryW(saved);
    EXPECT_EQ(namesIn(folder_), std::vector<std::wstring>{L"current"});
    EXPECT_EQ(namesIn(current), std::vector<std::wstring>{});
}

TEST_F(FontFile, RemovedFontIsNoLongerTheFace) {
    // Shows that the embedded font does answer to the name at first, so the change below is owed
    // to removeFont. The second height differs from this one because a repeated height could be
    // answered from the cache.
    ASSERT_EQ(faceOfFreshFont(37), L"Minecraft");
    lookResources().removeFont();
    EXPECT_NE(faceOfFreshFont(39), L"Minecraft");
}

// ---- Shared bitmaps and the click ------------------------------------------------------------------

TEST(SharedBitmaps, EachHoldsItsOwnResourceAndReleaseEmptiesThem) {
    ensureLookLoaded();
    // Points at the shared bitmap itself rather than a copy, so the same table can check it
    // loaded, released and loaded again.
    struct Case {
        TBitmap* bitmap;
        const wchar_t* resource;
        int width, height;
    };
    const Case cases[] = {
        {&lookResources().bmpBG, L"BG", 48, 48},        {&lookResources().bmpFooter, L"FOOTER", 64, 102},
        {&lookResources().bmpBtnL, L"BTNL", 3, 32},     {&lookResources().bmpBtnM, L"BTNM", 314, 32},
        {&lookResources().bmpBtnR, L"BTNR", 3, 32},     {&lookResources().bmpBtnHL, L"BTNHL", 3, 32},
        {&lookResources().bmpBtnHM, L"BTNHM", 314, 32}, {&lookResources().bmpBtnHR, L"BTNHR", 3, 32}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.resource)));
        // Loaded straight from the named resource, so two shared bitmaps of equal size that were
        // swapped, such as the left and right caps, are noticed.
        TBitmap own;
        ASSERT_TRUE(own.loadFromResource(c.resource));
        EXPECT_EQ(c.bitmap->width(), c.width);
        EXPECT_EQ(c.bitmap->height(), c.height);
        EXPECT_TRUE(samePixels(*c.bitmap, own));
    }
    lookResources().releaseBitmaps();
    for (const Case& c : cases) EXPECT_TRUE(c.bitmap->empty());
    lookResources().loadBitmaps(); // for the tests that follow
    for (const Case& c : cases) EXPECT_EQ(c.bitmap->width(), c.width);
}

TEST(Click, EveryCallAsksForTheEmbeddedClickInTheBackground) {
    // The list of calls grows over the whole process, so only the entries from this position on
    // belong to the test.
    const std::size_t before = soundCalls().size();
    lookResources().playClick();
    lookResources().playClick();
    ASSERT_EQ(soundCalls().size(), before + 2);
    for (std::size_t i = before; i < soundCalls().size(); ++i) {
        const SoundCall& call = soundCalls()[i];
        EXPECT_EQ(call.sound, L"CLICK");
        EXPECT_EQ(call.module, GetModuleHandleW(nullptr));
        // Taken from the exe's resources and returning at once; without SND_NOSTOP the second cuts the first short.
        EXPECT_EQ(call.flags, static_cast<DWORD>(SND_RESOURCE | SND_ASYNC));
    }
}

// ---- Buttons: hit test -----------------------------------------------------------------------------

MCButton button(int x, int y, int w, bool visible = true) {
    MCButton b;
    b.X = x;
    b.Y = y;
    b.Width = w;
    b.Height = 32;
    b.Visible = visible;
    return b;
}

// One mouse position and what must hold after it: the value checkColision returns, whether the
// mouse is on a button, and the index. The index stays at the last button hit, so it means a hover
// only while isMouseOn is true.
struct Move {
    int x, y;
    bool repaint, isMouseOn;
    int buttonIndex;
};

// The moves run in order on one set, so each expectation depends on the state left by the move
// before.
struct HitCase {
    const char* name;
    std::vector<MCButton> buttons;
    std::vector<Move> moves;
};

TEST(ButtonHitTest, Cases) {
    // Covers x from 100 to 250 and y from 50 to 82, both ends included: 100 + 150 = 250 still hits
    // and 251 does not. For the same reason the adjoining pair below starts its second button at
    // 101 and not at 100.
    const MCButton b0 = button(100, 50, 150);
    const std::vector<HitCase> cases = {
        {"top-left edge is on", {b0}, {{100, 50, true, true, 0}}},
        {"bottom-right edge is on", {b0}, {{250, 82, true, true, 0}}},
        {"right of the edge is off", {b0}, {{251, 82, false, false, 0}}},
        {"below the edge is off", {b0}, {{250, 83, false, false, 0}}},
        {"left and above are off", {b0}, {{99, 50, false, false, 0}, {100, 49, false, false, 0}}},
        {"enter, stay, leave, stay out", {b0},
         {{10, 10, false, false, 0}, {120, 60, true, true, 0}, {130, 70, false, true, 0}, {300, 70, true, false, 0},
          {310, 70, false, false, 0}}},
        {"crossing with one movement inside", {b0}, {{90, 60, false, false, 0}, {175, 60, true, true, 0}, {260, 60, true, false, 0}}},
        {"hidden button is never hit, even over a visible one",
         {button(0, 0, 100, false), button(50, 0, 100)},
         {{20, 10, false, false, 0}, {60, 10, true, true, 1}, {20, 10, true, false, 1}}},
        {"of two overlapping visible buttons the lower index wins",
         {button(0, 0, 100), button(50, 0, 100)},
         {{60, 10, true, true, 0}, {120, 10, true, true, 1}, {90, 10, true, true, 0}}},
        {"adjoining buttons: one repaint for the step across",
         {button(0, 0, 100), button(101, 0, 100)},
         {{50, 10, true, true, 0}, {150, 10, true, true, 1}, {160, 10, false, true, 1}}},
        {"index is kept after leaving", {button(0, 0, 50), button(0, 100, 50)},
         {{10, 110, true, true, 1}, {300, 300, true, false, 1}, {10, 10, true, true, 0}}},
    };
    for (const HitCase& c : cases) {
        // A new set for each case, starting with the mouse off and index 0, which the moves that
        // miss at the start of a case expect to find.
        TMCButtons set;
        set.Buttons = c.buttons;
        // The count is kept apart from the vector, so code that fills Buttons directly instead of
        // calling add must set it too.
        set.ButtonsCount = int(c.buttons.size());
        int step = 0;
        for (const Move& m : c.moves) {
            SCOPED_TRACE(std::string(c.name) + ", move " + std::to_string(step++));
            EXPECT_EQ(set.checkColision(m.x, m.y), m.repaint);
            EXPECT_EQ(set.isMouseOn, m.isMouseOn);
            EXPECT_EQ(set.buttonIndex, m.buttonIndex);
            // After each call the remembered state equals the present one. The next call can then
            // ask for a repaint on a change alone: moving from button 0 to 1 gives one, a further
            // move inside 1 gives none.
            EXPECT_EQ(set.lastButtonIndex, set.buttonIndex);
            EXPECT_EQ(set.lastButtonState, set.isMouseOn);
        }
    }
}

TEST(ButtonHitTest, EmptySetLeavesTheHoverStateAlone) {
    for (bool on : {false, true}) {
        TMCButtons set;
        set.isMouseOn = on;
        set.lastButtonState = on;
        // An index no button has. With an empty set it must be neither used nor reset.
        set.buttonIndex = set.lastButtonIndex = 3;
        EXPECT_FALSE(set.checkColision(5, 5));
        EXPECT_EQ(set.isMouseOn, on);
        EXPECT_EQ(set.buttonIndex, 3);
    }
}

// ---- Buttons: adding and drawing -------------------------------------------------------------------

TEST(Buttons, AddMeasuresTheCaptionAt14PointsPlus40) {
    ensureLookLoaded();
    TBitmap at14(1, 1), at12(1, 1);
    at14.canvas().Font.Size = 14;
    at12.canvas().Font.Size = 12;
    TMCButtons set;
    const wchar_t* captions[] = {L"Dodaj", L"Kopiuj", L"Edytuj", L"Usuń", L"Przejdź do folderu",
                                 L"OK",    L"Tak",    L"Nie",    L"Anuluj"};
    int index = 0;
    for (const wchar_t* caption : captions) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(caption)));
        // The step of 7 for x and 3 for y gives different numbers, 14 and 6 for the third button,
        // so swapped coordinates are noticed.
        EXPECT_EQ(set.add(caption, 7 * index, 3 * index), index);
        // Taken anew on each pass, since the next add may move the vector's elements and leave an
        // older reference dangling.
        const MCButton& b = set.Buttons.back();
        EXPECT_EQ(b.Caption, caption);
        EXPECT_EQ(b.Width, at14.canvas().textWidth(caption) + 40);
        EXPECT_GT(b.Width, at12.canvas().textWidth(caption) + 40); // measured larger than drawn
        EXPECT_EQ(b.Height, 32);
        EXPECT_EQ(b.X, 7 * index);
        EXPECT_EQ(b.Y, 3 * index);
        EXPECT_TRUE(b.Visible);
        ++index;
        EXPECT_EQ(set.ButtonsCount, index);
        EXPECT_EQ(int(set.Buttons.size()), index);
    }
}

// Every pixel of these slices says which slice and which column and row it is.
TBitmap codedSlice(int width, int id) {
    TBitmap b(width, 32);
    for (int c = 0; c < width; ++c)
        for (int r = 0; r < 32; ++r) {
            // Red holds the slice, green the low eight bits of the column, and blue the row
            // shifted left by one with the column's ninth bit below it. Column 300 in row 5 gives
            // green 44 and blue 5 * 2 + 1 = 11. The ninth bit is needed because the middle slice
            // is 314 columns wide.
            b.canvas().Brush.Color = RGB(id, c & 0xFF, (r << 1) | (c >> 8));
            b.canvas().fillRect(RECT{c, r, c + 1, r + 1});
        }
    return b;
}

// The six slices with ids that do not repeat, so a pixel also tells the hover look from the plain
// one.
struct CodedSlices {
    TBitmap l = codedSlice(3, 10), m = codedSlice(314, 20), r = codedSlice(3, 30);
    TBitmap hl = codedSlice(3, 110), hm = codedSlice(314, 120), hr = codedSlice(3, 130);
    // Stores addresses of this object's own bitmaps, so it must outlive the last drawing of the
    // set and must not be moved in between.
    void attach(TMCButtons& set) {
        set.BTNL = &l, set.BTNM = &m, set.BTNR = &r;
        set.BTNHL = &hl, set.BTNHM = &hm, set.BTNHR = &hr;
    }
};

// What the button image holds at column c of a button Width wide: cap, middle column c - 3, or cap.
TColor expectedButtonPixel(const CodedSlices& s, bool hover, int width, int c, int r) {
    // For a width of 50, columns 0 to 2 are the left cap, 3 to 46 show middle columns 0 to 43, and
    // 47 to 49 are the right cap. The middle slice is cut off, not stretched, so the formula holds
    // up to a width of 320.
    if (c < 3) return (hover ? s.hl : s.l).pixel(c, r);
    if (c < width - 3) return (hover ? s.hm : s.m).pixel(c - 3, r);
    return (hover ? s.hr : s.r).pixel(c - (width - 3), r);
}

TEST(Buttons, HoverLookOnlyOnTheHoveredVisibleButton) {
    // No slice has a red value of 1, so background and button pixels cannot be mistaken for each
    // other.
    constexpr TColor kCanvas = RGB(1, 2, 3);
    struct Case {
        bool isMouseOn;
        int buttonIndex;
        int hovered; // -1: none
    };
    // The second row keeps the index of a button the mouse has left, and the last names the hidden
    // button; neither may show the hover look.
    for (const Case& k : {Case{true, 1, 1}, Case{false, 1, -1}, Case{true, 0, 0}, Case{true, 2, -1}}) {
        SCOPED_TRACE(testing::Message() << "isMouseOn " << k.isMouseOn << ", buttonIndex " << k.buttonIndex);
        CodedSlices slices;
        TMCButtons set;
        slices.attach(set);
        set.Buttons = {button(5, 4, 50), button(60, 8, 71), button(140, 4, 50, false)};
        set.ButtonsCount = 3;
        for (auto& b : set.Buttons) b.Caption = L""; // the image alone
        set.isMouseOn = k.isMouseOn;
        set.buttonIndex = k.buttonIndex;
        TBitmap canvas(200, 50);
        canvas.canvas().Brush.Color = kCanvas;
        canvas.canvas().fillRect(RECT{0, 0, 200, 50});
        canvas.canvas().Brush.Style = tk::BrushStyle::Clear;
        set.drawButtons(canvas.canvas());

        int wrong = 0;
        for (int y = 0; y < 50; ++y)
            for (int x = 0; x < 200; ++x) {
                TColor expected = kCanvas;
                // Only the first two buttons are expected. The third is hidden, so the pixels in
                // its place must keep the canvas colour.
                for (int i = 0; i < 2; ++i) {
                    const MCButton& b = set.Buttons[i];
                    if (x >= b.X && x < b.X + b.Width && y >= b.Y && y < b.Y + 32)
                        expected = expectedButtonPixel(slices, i == k.hovered, b.Width, x - b.X, y - b.Y);
                }
                // The && chain raises wrong for each differing pixel but reports only the first
                // five, so a shifted image does not flood the output and the total is still
                // checked.
                if (canvas.pixel(x, y) != expected && wrong++ < 5)
                    ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << std::hex << canvas.pixel(x, y)
                                  << ", expected " << expected;
            }
        EXPECT_EQ(wrong, 0);
    }
}

TEST(Buttons, CaptionCentredWithShadowTwoRightTwoDown) {
    ensureLookLoaded();
    const EmbeddedFontMetrics& metrics = embeddedFontMetrics();
    int ppem = tk::pointsToPixels(12);
    constexpr TColor kSlice = RGB(0x20, 0x40, 0x80);
    struct Case {
        const wchar_t* caption;
        int x, width;
    };
    for (const Case& k : {Case{L"Dodaj", 20, 150}, Case{L"Usuń", 7, 101},
                          Case{L"Przejdź do folderu", 90, 40} /* wider than the button: spills both ends */}) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(k.caption)));
        // Plain slices, so white and dark grey can only come from the caption.
        TBitmap plainCap(3, 32), plainMiddle(314, 32);
        for (TBitmap* b : {&plainCap, &plainMiddle}) {
            b->canvas().Brush.Color = kSlice;
            b->canvas().fillRect(RECT{0, 0, b->width(), 32});
        }
        TMCButtons set;
        // The same plain bitmaps serve both looks, so the hover state cannot affect this test.
        set.BTNL = set.BTNR = set.BTNHL = set.BTNHR = &plainCap;
        set.BTNM = set.BTNHM = &plainMiddle;
        const int y = 10;
        set.Buttons = {button(k.x, y, k.width)};
        set.Buttons[0].Caption = k.caption;
        set.ButtonsCount = 1;
        TBitmap canvas = blackBitmap(260, 60);
        set.drawButtons(canvas.canvas());
        EXPECT_EQ(canvas.canvas().Font.Name, L"Minecraft");
        EXPECT_EQ(canvas.canvas().Font.Size, 12);
        EXPECT_EQ(canvas.canvas().Font.Color, kWhite);

        // The caption's ink, drawn apart at (0, 0).
        TBitmap mask = blackBitmap(300, 30);
        mask.canvas().Font.Size = 12;
        mask.canvas().textOut(0, 0, k.caption);
        auto inMask = [&](int mx, int my) { return mask.pixel(mx, my) == kWhite && mx >= 0 && my >= 0; };

        int tw = metrics.pixelWidth(k.caption, ppem);
        // Each half is rounded down on its own: for the button 101 wide at x 7 the centre is 50 +
        // 7 = 57, and half the text width is taken from that. For a caption wider than its button
        // tx falls left of the button's edge.
        int tx = k.width / 2 + k.x - tw / 2;
        int wrong = 0;
        for (int py = 0; py < 60; ++py)
            for (int px = 0; px < 260; ++px) {
                TColor expected = px >= k.x && px < k.x + k.width && py >= y && py < y + 32 ? kSlice : 0;
                // The order repeats the drawing order: the shadow at (tx + 2, y + 6) first, then
                // the white text at (tx, y + 4), which wins where the two overlap.
                if (inMask(px - tx - 2, py - y - 6)) expected = kShadow;
                if (inMask(px - tx, py - y - 4)) expected = kWhite;
                if (canvas.pixel(px, py) != expected && wrong++ < 5)
                    ADD_FAILURE() << "pixel (" << px << ", " << py << ") is " << std::hex << canvas.pixel(px, py)
                                  << ", expected " << expected;
            }
        EXPECT_EQ(wrong, 0);
        // A caption that left no ink would make the mask empty and pass the pixel comparison, so
        // some shadow must really be there.
        EXPECT_GT(countPixels(canvas, kShadow), 0);
    }
}

TEST(Buttons, EmptySetDrawsNothing) {
    // No slice bitmaps are attached, so an empty set must get by without them. The canvas is a new
    // black bitmap, and its 2500 pixels must all stay 0.
    TMCButtons set;
    TBitmap canvas(50, 50);
    set.drawButtons(canvas.canvas());
    EXPECT_EQ(countPixels(canvas, 0), 50 * 50);
}

// ---- drawDescription -------------------------------------------------------------------------------

TEST(DescriptionSplit, Rules) {
    struct Case {
        std::wstring text;
        std::vector<std::wstring> words;
    };
    // Spaces and line breaks separate words, a tab does not. A quote mark, even inside a word,
    // suspends the separators until the same mark returns or the text ends. In 'a "b' c" d the
    // apostrophe runs to the one after b and gives the first word; then the double quote after c
    // finds no partner and takes the rest, space included.
    const std::vector<Case> cases = {
        {L"", {}},
        {L"  \r\n \n\r ", {}},
        {L"ala ma kota", {L"ala", L"ma", L"kota"}},
        {L"  ala  ma\r\nkota\n", {L"ala", L"ma", L"kota"}},
        {L"a\r\rb\n\nc", {L"a", L"b", L"c"}},
        {L"tab\tis\tno separator", {L"tab\tis\tno", L"separator"}},
        {L"żółw źdźbło ĄĘ", {L"żółw", L"źdźbło", L"ĄĘ"}},
        {L"it's a dog", {L"it's a dog"}},                         // the only apostrophe: one word to the end
        {L"don't stop 'til now", {L"don't stop 'til", L"now"}},   // resumes after the separator past the close
        {L"rock'n'roll ma", {L"rock'n'roll", L"ma"}},
        {L"say \"hi there\" now", {L"say", L"\"hi there\"", L"now"}},
        {L"\"it's fine\" ok", {L"\"it's fine\"", L"ok"}},         // the other quote has no effect inside
        {L"'a \"b' c\" d", {L"'a \"b'", L"c\" d"}},
        {L"x\"y\r\nz", {L"x\"y\r\nz"}},                          // line breaks do not separate inside
        {L"quote at the end'", {L"quote", L"at", L"the", L"end'"}},
        {L"''  ab", {L"''", L"ab"}},
    };
    for (const Case& c : cases) EXPECT_EQ(splitDescription(c.text), c.words) << testing::PrintToString(c.text);
}

TEST(DescriptionDraw, WrapsPiecesThatEachBeginWithASpace) {
    ensureLookLoaded();
    constexpr int kBeginX = 10, kBeginY = 5, kLine = 20;
    TBitmap measure(1, 1);
    measure.canvas().Font.Size = 12;
    // The limits in the table are measured, not written as numbers, so the cases sit exactly on
    // the edge: a line as wide as the limit still fits, and one pixel less sends its last word
    // down.
    auto w = [&](const wchar_t* text) { return measure.canvas().textWidth(text); };

    struct Case {
        std::wstring text;
        int width;
        std::vector<std::pair<int, std::wstring>> lines; // line number, what stands on it from BeginX
    };
    const std::vector<Case> cases = {
        {L"ala ma", 1000, {{0, L" ala ma"}}},
        {L"ala  ma", 1000, {{0, L" ala ma"}}},
        {L"ala\r\nma", 1000, {{0, L" ala ma"}}},
        {L" \nala\rma \r\n", 1000, {{0, L" ala ma"}}},
        {L"ala ma", w(L" ala ma"), {{0, L" ala ma"}}},
        {L"ala ma", w(L" ala ma") - 1, {{0, L" ala"}, {1, L" ma"}}},
        {L"ala ma", w(L" ala") - 1, {{1, L" ala"}, {2, L" ma"}}}, // first word too wide: first line empty
        {L"a b c d", w(L" a b"), {{0, L" a b"}, {1, L" c d"}}},
        {L"'ala ma' kota", w(L" 'ala ma'"), {{0, L" 'ala ma'"}, {1, L" kota"}}},
        {L"", 100, {}},
        {L" \r\n ", 100, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text) + ", width " + std::to_string(c.width));
        TBitmap drawn = blackBitmap(400, 100), expected = blackBitmap(400, 100);
        drawn.canvas().Font.Size = expected.canvas().Font.Size = 12;
        drawDescription(c.text, drawn.canvas(), kBeginX, kBeginY, c.width, kLine);
        for (const auto& [line, text] : c.lines) expected.canvas().textOut(kBeginX, kBeginY + line * kLine, text);
        EXPECT_TRUE(samePixels(drawn, expected));
        // The canvas's text colour and clear brush must be as they were before the call.
        EXPECT_EQ(drawn.canvas().Font.Color, kWhite);
        EXPECT_EQ(drawn.canvas().Brush.Style, tk::BrushStyle::Clear);
    }
}

TEST(DescriptionDraw, FirstGlyphStandsOneSpaceRightOfBeginX) {
    ensureLookLoaded();
    TBitmap drawn = blackBitmap(200, 40), alone = blackBitmap(200, 40);
    drawn.canvas().Font.Size = alone.canvas().Font.Size = 12;
    drawDescription(L"Ala", drawn.canvas(), 30, 4, 150, 16);
    // Drawn at x = 0, so the left edge of its ink is the gap the glyph itself keeps from the pen.
    // Adding that to 30 and the width of a space gives the place expected in the other bitmap.
    alone.canvas().textOut(0, 4, L"Ala");
    int space = drawn.canvas().textWidth(L" ");
    ASSERT_GT(space, 0);
    EXPECT_EQ(inkBounds(drawn, 0).left, 30 + space + inkBounds(alone, 0).left);
    EXPECT_EQ(inkBounds(drawn, 0).top, inkBounds(alone, 0).top);
}

} // namespace
