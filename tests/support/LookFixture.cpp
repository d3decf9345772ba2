/*
 * Loads the look that painting tests share and gives them ways to measure text and pixels.
 * ensureLookLoaded replaces a differing font file, then installs the font and bitmaps in one
 * TResources, which the global test environment releases after the last test. parseFont reads the
 * font's tables straight from the executable's resource, and EmbeddedFontMetrics answers from that
 * one cached result. Sound calls collect in a process-wide list that is not emptied between tests
 * here, so a test compares counts or clears it.
 */
#include "LookFixture.h"

#include "ui/Resources.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cmath>
#include <map>
#include <vector>

namespace {

// Guards both ends: ensureLookLoaded loads only while this is false, and the environment's
// TearDown releases only when it is true, so a run that never needed the look releases nothing.
bool lookLoaded = false;

// Puts the recorder in place of the sound call before the first test, and withdraws the font at the end, as the
// program's shutdown does.
class LookEnvironment : public testing::Environment {
public:
    void SetUp() override { playSound = recordingPlaySound; }
    void TearDown() override {
        if (!lookLoaded) return;
        lookResources().releaseBitmaps();
        lookResources().removeFont();
        lookLoaded = false;
    }
};
// Registered during static initialisation, before the tests run. googletest owns the environment
// from then on and deletes it; the variable is only there to give the call a place to run.
[[maybe_unused]] testing::Environment* const lookEnvironment = testing::AddGlobalTestEnvironment(new LookEnvironment);

std::string fileContent(const std::wstring& path) {
    // Without FILE_SHARE_DELETE this open handle would block another test program's rename over
    // the file. A file that cannot be opened gives an empty string, which replaceStaleFontFile
    // takes as different from the font.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return {};
    std::string content;
    char chunk[65536];
    DWORD got = 0;
    while (ReadFile(file, chunk, sizeof chunk, &got, nullptr) && got > 0) content.append(chunk, got);
    CloseHandle(file);
    return content;
}

// The program never rewrites an existing mcfont.ttf, so one left by an older build in the shared Wine
// prefix would hide the font this build embeds. Replaced by a rename, which test programs running side
// by side see happen at once.
void replaceStaleFontFile() {
    wchar_t dir[MAX_PATH + 1];
    DWORD n = GetTempPathW(MAX_PATH + 1, dir);
    // 0 means failure, and a value above MAX_PATH is the size that would have been needed; in both
    // cases dir holds no usable path.
    if (n == 0 || n > MAX_PATH) return;
    std::wstring path = std::wstring(dir, n) + L"mcfont.ttf";
    if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) return;
    std::string_view font = embeddedResource(L"MCFONT", RT_RCDATA);
    if (font.empty() || fileContent(path) == font) return;
    // The process id keeps test programs running side by side from writing the same part file. It
    // lies in the same folder as the target, so the move is a plain rename within one volume.
    std::wstring part = path + L"." + std::to_wstring(GetCurrentProcessId()) + L".fresh";
    HANDLE file = CreateFileW(part.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    bool ok = WriteFile(file, font.data(), static_cast<DWORD>(font.size()), &written, nullptr) && written == font.size();
    CloseHandle(file);
    // When the write or the rename fails, the old font file stays as it was and only the part file
    // is removed.
    if (!ok || !MoveFileExW(part.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING)) DeleteFileW(part.c_str());
}

// Font files store numbers high byte first: bytes 01 02 give 258. A read past the end gives 0, so
// parseFont can follow offsets found in the data without checking each. The casts stop bytes from
// 0x80 up being sign-extended.
unsigned u16(std::string_view d, size_t at) {
    if (at + 2 > d.size()) return 0;
    return (static_cast<unsigned char>(d[at]) << 8) | static_cast<unsigned char>(d[at + 1]);
}
unsigned long u32(std::string_view d, size_t at) { return (static_cast<unsigned long>(u16(d, at)) << 16) | u16(d, at + 2); }

// A character mapped to glyph 0 is not stored, so a missing key means unmapped. advances holds
// just the entries hhea counts; EmbeddedFontMetrics::advance does the repeating of the last one.
struct ParsedFont {
    int unitsPerEm = 0;
    std::map<unsigned, unsigned> glyphOf; // character -> glyph index
    std::vector<int> advances;            // by glyph index, the last repeated as hmtx does
};

ParsedFont parseFont(std::string_view d) {
    ParsedFont f;
    std::map<std::string, size_t> tables;
    unsigned count = u16(d, 4);
    for (unsigned i = 0; i < count; ++i) {
        // Table records of 16 bytes follow a 12-byte header, so record 2 starts at 44; the tag is
        // its first 4 bytes and the table's offset stands 8 bytes in.
        size_t rec = 12 + 16 * i;
        if (rec + 16 > d.size()) break;
        tables[std::string(d.substr(rec, 4))] = u32(d, rec + 8);
    }
    // A font without one of these tables comes back with unitsPerEm 0 and no advances, for which
    // the metrics answer 0.
    if (!tables.count("head") || !tables.count("hhea") || !tables.count("hmtx") || !tables.count("cmap")) return f;
    f.unitsPerEm = static_cast<int>(u16(d, tables["head"] + 18));
    unsigned metrics = u16(d, tables["hhea"] + 34);
    for (unsigned g = 0; g < metrics; ++g) f.advances.push_back(static_cast<int>(u16(d, tables["hmtx"] + 4 * g)));

    size_t cmap = tables["cmap"];
    for (unsigned i = 0, n = u16(d, cmap + 2); i < n; ++i) {
        size_t rec = cmap + 4 + 8 * i;
        // Only a Windows-platform subtable, Unicode or symbol, in format 4 is read, and the loop
        // ends after the first one found.
        if (u16(d, rec) != 3 || (u16(d, rec + 2) != 1 && u16(d, rec + 2) != 0)) continue;
        size_t sub = cmap + u32(d, rec + 4);
        if (u16(d, sub) != 4) continue;
        // The field holds twice the segment count. With 20 there are 10 segments, and the arrays
        // start at sub + 14, 36, 56 and 76; the extra 2 before starts skips a padding word.
        unsigned segments = u16(d, sub + 6) / 2;
        size_t ends = sub + 14, starts = ends + 2 * segments + 2, deltas = starts + 2 * segments,
               offsets = deltas + 2 * segments;
        for (unsigned s = 0; s < segments; ++s) {
            unsigned end = u16(d, ends + 2 * s), start = u16(d, starts + 2 * s);
            unsigned delta = u16(d, deltas + 2 * s), offset = u16(d, offsets + 2 * s);
            // 0xFFFF closes the segment list and is not a character, so it is kept out of the map.
            for (unsigned c = start; c <= end && c != 0xFFFF; ++c) {
                unsigned glyph;
                if (offset == 0) {
                    // The sum wraps at 16 bits, which lets delta act as a negative number:
                    // character 65 with delta 0xFFE0 gives glyph 33.
                    glyph = (c + delta) & 0xFFFF;
                } else {
                    // The offset counts from its own entry in the offsets array, not from the
                    // table's start: segment 2 with offset 8 and the fourth character (c - start =
                    // 3) reads at offsets + 4 + 8 + 6. A 0 found there means no glyph, so delta is
                    // not added to it.
                    glyph = u16(d, offsets + 2 * s + offset + 2 * (c - start));
                    if (glyph) glyph = (glyph + delta) & 0xFFFF;
                }
                if (glyph) f.glyphOf[c] = glyph;
            }
        }
        break;
    }
    return f;
}

const ParsedFont& parsedFont() {
    static const ParsedFont font = parseFont(embeddedResource(L"MCFONT", RT_RCDATA));
    return font;
}

} // namespace

std::vector<SoundCall>& soundCalls() {
    static std::vector<SoundCall> calls;
    return calls;
}

// A number such as 5 is recorded as "#5" and a null pointer as "#0", so neither is read as text.
// TRUE tells the caller the sound was played.
BOOL recordingPlaySound(const wchar_t* sound, HMODULE module, DWORD flags) {
    // A resource is named by a string or by a number in the pointer (MAKEINTRESOURCE); only the string is used.
    soundCalls().push_back({IS_INTRESOURCE(sound) ? L"#" + std::to_wstring(reinterpret_cast<ULONG_PTR>(sound)) : sound,
                            module, flags});
    return TRUE;
}

// Counts every recorded call, whichever sound it named.
int clicksAsked() { return static_cast<int>(soundCalls().size()); }

TResources& lookResources() {
    static TResources look;
    return look;
}

void ensureLookLoaded() {
    if (lookLoaded) return;
    lookLoaded = true;
    replaceStaleFontFile();
    lookResources().installFont();
    lookResources().loadBitmaps();
}

// The view points into the loaded executable itself, so it stays valid while the process runs and
// nothing has to be freed.
std::string_view embeddedResource(const wchar_t* name, const wchar_t* type) {
    HMODULE module = GetModuleHandleW(nullptr);
    HRSRC info = FindResourceW(module, name, type);
    HGLOBAL data = info ? LoadResource(module, info) : nullptr;
    const char* bytes = data ? static_cast<const char*>(LockResource(data)) : nullptr;
    return bytes ? std::string_view(bytes, SizeofResource(module, info)) : std::string_view();
}

bool EmbeddedFontMetrics::mapped(wchar_t ch) const { return parsedFont().glyphOf.count(ch) != 0; }

int EmbeddedFontMetrics::advance(wchar_t ch) const {
    const ParsedFont& f = parsedFont();
    if (f.advances.empty()) return 0;
    auto it = f.glyphOf.find(ch);
    unsigned glyph = it == f.glyphOf.end() ? 0 : it->second;
    // Glyphs beyond the list share its last advance: with 100 entries, glyph 250 uses entry 99.
    return f.advances[std::min<size_t>(glyph, f.advances.size() - 1)];
}

int EmbeddedFontMetrics::pixelAdvance(wchar_t ch, int pixelsPerEm) const {
    if (unitsPerEm <= 0) return 0;
    return static_cast<int>(std::lround(static_cast<double>(advance(ch)) * pixelsPerEm / unitsPerEm));
}

// Sums rounded advances, not a rounded sum: three characters of 9.375 pixels each make 27, where
// rounding the total would give 28.
int EmbeddedFontMetrics::pixelWidth(std::wstring_view text, int pixelsPerEm) const {
    int width = 0;
    for (wchar_t ch : text) width += pixelAdvance(ch, pixelsPerEm);
    return width;
}

const EmbeddedFontMetrics& embeddedFontMetrics() {
    static const EmbeddedFontMetrics metrics{parsedFont().unitsPerEm};
    return metrics;
}

// The rectangle starts inside out, so the first differing pixel sets all four sides. Right and
// bottom are exclusive: a lone pixel at (3, 4) gives {3, 4, 4, 5}. A right side still at -1 means
// nothing differed.
RECT inkBounds(const tk::TBitmap& bitmap, tk::TColor background) {
    RECT r{bitmap.width(), bitmap.height(), -1, -1};
    for (int y = 0; y < bitmap.height(); ++y)
        for (int x = 0; x < bitmap.width(); ++x)
            if (bitmap.pixel(x, y) != background) {
                r.left = std::min<LONG>(r.left, x);
                r.top = std::min<LONG>(r.top, y);
                r.right = std::max<LONG>(r.right, x + 1);
                r.bottom = std::max<LONG>(r.bottom, y + 1);
            }
    if (r.right < 0) return RECT{0, 0, 0, 0};
    return r;
}

int countPixels(const tk::TBitmap& bitmap, tk::TColor color) {
    int n = 0;
    for (int y = 0; y < bitmap.height(); ++y)
        for (int x = 0; x < bitmap.width(); ++x) n += bitmap.pixel(x, y) == color;
    return n;
}

tk::TBitmap shownPixels(HWND hwnd) {
    RECT client{};
    GetClientRect(hwnd, &client);
    tk::TBitmap copy(client.right, client.bottom);
    HDC dc = GetDC(hwnd);
    BitBlt(copy.canvas().handle(), 0, 0, copy.width(), copy.height(), dc, 0, 0, SRCCOPY);
    ReleaseDC(hwnd, dc);
    // GDI may hold drawing calls back in a batch; the flush makes sure the copy is finished before
    // the caller reads it.
    GdiFlush();
    return copy;
}

bool samePixels(const tk::TBitmap& a, const tk::TBitmap& b) {
    // Checked first, so the loops below never read outside b.
    if (a.width() != b.width() || a.height() != b.height()) return false;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) return false;
    return true;
}
