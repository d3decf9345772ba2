// The embedded pixel font at every text size of the program, at 96 and at 192 dots per inch: each glyph must
// come out as its eight-pixels-per-em picture enlarged by one whole number, so that no stroke is drawn wider
// than another and no glyph loses a stroke.
#include "DialogDriver.h"
#include "LookFixture.h"
#include "TempTree.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <map>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using tk::TBitmap;

namespace {

constexpr int kDesignPpem = 8; // the font is drawn on a grid of eight pixels per em

// A font of the program's kind (Canvas's cachedFont) at an explicit em height, so the 192-dpi sizes can be
// asked for in a 96-dpi process.
// outPrecision only tells fonts apart: Wine keeps the glyph metrics of a font it has drawn with, so a font
// that has never drawn shows what measuring alone gives.
class PixelFont {
public:
    explicit PixelFont(int ppem, BYTE outPrecision = OUT_DEFAULT_PRECIS) {
        LOGFONTW lf{};
        lf.lfHeight = -ppem;
        lf.lfWeight = FW_NORMAL;
        lf.lfCharSet = DEFAULT_CHARSET;
        lf.lfOutPrecision = outPrecision;
        lf.lfClipPrecision = CLIP_DEFAULT_PRECIS;
        lf.lfQuality = NONANTIALIASED_QUALITY;
        lf.lfPitchAndFamily = DEFAULT_PITCH | FF_DONTCARE;
        wcscpy(lf.lfFaceName, L"Minecraft");
        font_ = CreateFontIndirectW(&lf);
    }
    ~PixelFont() { DeleteObject(font_); }
    PixelFont(const PixelFont&) = delete;
    PixelFont& operator=(const PixelFont&) = delete;
    HFONT get() const { return font_; }

private:
    HFONT font_ = nullptr;
};

// One glyph's ink: its bounding box relative to the pen's origin on the baseline, and its pixels in it.
struct Ink {
    int left = 0, top = 0, width = 0, height = 0; // top < 0: above the baseline
    std::vector<char> set;                        // row by row, width * height
    int smoothed = 0;                             // pixels neither background nor text colour
    bool at(int x, int y) const { return set[static_cast<size_t>(y) * width + x] != 0; }
    bool operator==(const Ink& o) const {
        return left == o.left && top == o.top && width == o.width && height == o.height && set == o.set;
    }
};

struct Sheet {
    std::wstring face;
    std::map<wchar_t, Ink> glyphs;
    TBitmap picture; // every glyph side by side, kept when a size fails
};

constexpr tk::TColor kInk = 0xFFFFFF;

// Draws every glyph white on black with the pen on a baseline, each in a cell of its own on one sheet.
Sheet drawSheet(int ppem, const std::vector<wchar_t>& chars) {
    Sheet sheet;
    const int cell = 3 * ppem;
    sheet.picture = TBitmap(cell * static_cast<int>(chars.size()), cell);
    PixelFont font(ppem);
    HDC dc = sheet.picture.canvas().handle();
    HGDIOBJ old = SelectObject(dc, font.get());
    wchar_t face[LF_FACESIZE] = {};
    GetTextFaceW(dc, LF_FACESIZE, face);
    sheet.face = face;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, kInk);
    SetTextAlign(dc, TA_LEFT | TA_BASELINE);
    const int originX = ppem, baseline = 2 * ppem;
    for (size_t i = 0; i < chars.size(); ++i) TextOutW(dc, static_cast<int>(i) * cell + originX, baseline, &chars[i], 1);
    GdiFlush();
    SelectObject(dc, old);

    for (size_t i = 0; i < chars.size(); ++i) {
        const int x0 = static_cast<int>(i) * cell;
        int left = cell, top = cell, right = -1, bottom = -1, smoothed = 0;
        for (int y = 0; y < cell; ++y)
            for (int x = 0; x < cell; ++x) {
                tk::TColor c = sheet.picture.pixel(x0 + x, y);
                if (c == 0) continue;
                if (c != kInk) ++smoothed;
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
        Ink ink;
        ink.smoothed = smoothed;
        if (right >= 0) {
            ink.left = left - originX, ink.top = top - baseline;
            ink.width = right - left + 1, ink.height = bottom - top + 1;
            for (int y = top; y <= bottom; ++y)
                for (int x = left; x <= right; ++x) ink.set.push_back(sheet.picture.pixel(x0 + x, y) != 0);
        }
        sheet.glyphs[chars[i]] = ink;
    }
    return sheet;
}

// Lengths of the runs of ink along every row and every column.
std::set<int> runWidths(const Ink& ink) {
    std::set<int> widths;
    auto scan = [&](int lines, int length, auto inkAt) {
        for (int line = 0; line < lines; ++line) {
            int run = 0;
            for (int i = 0; i <= length; ++i) {
                if (i < length && inkAt(line, i)) {
                    ++run;
                } else if (run > 0) {
                    widths.insert(run);
                    run = 0;
                }
            }
        }
    };
    scan(ink.height, ink.width, [&](int y, int x) { return ink.at(x, y); });
    scan(ink.width, ink.height, [&](int x, int y) { return ink.at(x, y); });
    return widths;
}

// The design enlarged by scale, placed on the baseline and after the pen as the design is.
bool isEnlarged(const Ink& drawn, const Ink& design, int scale) {
    if (drawn.width != design.width * scale || drawn.height != design.height * scale) return false;
    if (drawn.left != design.left * scale || drawn.top != design.top * scale) return false;
    for (int y = 0; y < drawn.height; ++y)
        for (int x = 0; x < drawn.width; ++x)
            if (drawn.at(x, y) != design.at(x / scale, y / scale)) return false;
    return true;
}

std::string describe(wchar_t ch) {
    std::ostringstream out;
    out << "U+" << std::hex << std::uppercase << static_cast<int>(ch) << " '" << toUtf8(std::wstring(1, ch)) << "'";
    return out.str();
}

std::string describe(const std::set<int>& widths) {
    std::ostringstream out;
    for (int w : widths) out << (out.tellp() > 0 ? " " : "") << w;
    return out.str();
}

// Every character the embedded font maps that leaves ink: all but the space.
const std::vector<wchar_t>& printableChars() {
    static const std::vector<wchar_t> chars = [] {
        std::vector<wchar_t> found;
        for (wchar_t ch = 0x21; ch < 0x3000; ++ch)
            if (embeddedFontMetrics().mapped(ch)) found.push_back(ch);
        return found;
    }();
    return chars;
}

// The rightmost column with ink; -1 when there is none.
int rightmostInk(const TBitmap& b) {
    for (int x = b.width() - 1; x >= 0; --x)
        for (int y = 0; y < b.height(); ++y)
            if (b.pixel(x, y) != 0) return x;
    return -1;
}

// Where a failing size's sheet is kept: the build folder, beside the executables.
std::wstring keptSheetPath(int ppem) {
    std::string folder = TARROWIN_EXE;
    folder = folder.substr(0, folder.find_last_of('/')) + "/glyph-test";
    CreateDirectoryW(unixToWine(folder).c_str(), nullptr);
    return unixToWine(folder + "/" + std::to_string(ppem) + "px.bmp");
}

struct TextSize {
    int points;
    int dpi;
};
void PrintTo(const TextSize& size, std::ostream* out) { *out << size.points << " pt at " << size.dpi << " dpi"; }

class Glyphs : public testing::TestWithParam<TextSize> {
protected:
    void SetUp() override { ensureLookLoaded(); }
    // GDI's em height for the size, as Canvas asks for it.
    int ppem() const { return MulDiv(GetParam().points, GetParam().dpi, 72); }
};

// Every stroke of every glyph is the same whole number of pixels wide: the glyph is its picture at 8 px (one
// screen pixel per font pixel, on the grid) with each pixel made a square of that many.
TEST_P(Glyphs, AreTheDesignEnlargedByOneWholeNumber) {
    const int ppem = this->ppem();
    // The largest whole enlargement whose em still fits the em asked for, so lines keep their spacing.
    const int scale = std::max(1, ppem / kDesignPpem);
    const std::vector<wchar_t>& chars = printableChars();
    ASSERT_GT(chars.size(), 100u);

    Sheet design = drawSheet(kDesignPpem, chars);
    Sheet drawn = drawSheet(ppem, chars);
    ASSERT_EQ(drawn.face, L"Minecraft");

    std::set<int> strokes; // the narrowest run of every glyph
    int wrong = 0;
    for (wchar_t ch : chars) {
        const Ink& ink = drawn.glyphs[ch];
        const Ink& picture = design.glyphs[ch];
        ASSERT_GT(picture.width, 0) << describe(ch) << " leaves no ink at " << kDesignPpem << " px";
        EXPECT_EQ(ink.smoothed, 0) << describe(ch) << ": smoothed pixels";
        std::set<int> runs = runWidths(ink);
        if (!runs.empty()) strokes.insert(*runs.begin());
        if (!isEnlarged(ink, picture, scale) && wrong++ < 12)
            ADD_FAILURE() << describe(ch) << " at " << ppem << " px is " << ink.width << " x " << ink.height
                          << " px at " << ink.left << ", " << ink.top << " with runs of " << describe(runs)
                          << " px, not its " << picture.width << " x " << picture.height << " design at "
                          << picture.left << ", " << picture.top << " enlarged " << scale << " times";
    }
    EXPECT_EQ(wrong, 0) << "glyphs at " << ppem << " px that are not their design enlarged";
    EXPECT_EQ(strokes, std::set<int>{scale}) << "the narrowest strokes at " << ppem << " px";

    if (HasFailure()) {
        std::wstring path = keptSheetPath(ppem);
        EXPECT_TRUE(saveBitmapFile(drawn.picture, path));
        ADD_FAILURE() << "what was drawn at " << ppem << " px: " << toUtf8(path);
    }
}

// The characters a counter and a size are read by stay apart.
TEST_P(Glyphs, DigitsAndStrokeLettersDifferFromEachOther) {
    const int ppem = this->ppem();
    const std::wstring confusable = L"0123456789liI";
    Sheet drawn = drawSheet(ppem, std::vector<wchar_t>(confusable.begin(), confusable.end()));
    for (size_t a = 0; a < confusable.size(); ++a) {
        EXPECT_GT(drawn.glyphs[confusable[a]].width, 0) << describe(confusable[a]) << " leaves no ink";
        for (size_t b = a + 1; b < confusable.size(); ++b)
            EXPECT_FALSE(drawn.glyphs[confusable[a]] == drawn.glyphs[confusable[b]])
                << describe(confusable[a]) << " and " << describe(confusable[b]) << " look the same at " << ppem
                << " px";
    }
}

// Text is measured as it is drawn: the pen moves on by the measured width, so a caption centred by its width
// is centred and a line wrapped by width ends where it was measured to.
TEST_P(Glyphs, AdvanceByTheirMeasuredWidth) {
    const int ppem = this->ppem();
    const std::vector<wchar_t>& chars = printableChars();
    {
        PixelFont measuring(ppem, OUT_TT_PRECIS), drawing(ppem);
        TBitmap scratch(1, 1);
        HDC mdc = scratch.canvas().handle();
        HGDIOBJ oldMeasuring = SelectObject(mdc, measuring.get());
        int misplaced = 0;
        for (wchar_t ch : chars) {
            SIZE size{};
            ASSERT_TRUE(GetTextExtentPoint32W(mdc, &ch, 1, &size));
            const std::wstring withBar{ch, L'|'};
            TBitmap together(4 * ppem, 2 * ppem), apart(4 * ppem, 2 * ppem);
            for (TBitmap* b : {&together, &apart}) {
                HDC dc = b->canvas().handle();
                SelectObject(dc, drawing.get());
                SetBkMode(dc, TRANSPARENT);
                SetTextColor(dc, kInk);
            }
            TextOutW(together.canvas().handle(), 1, 0, withBar.c_str(), 2);
            TextOutW(apart.canvas().handle(), 1, 0, &ch, 1);
            TextOutW(apart.canvas().handle(), 1 + size.cx, 0, L"|", 1);
            GdiFlush();
            if (!samePixels(together, apart) && misplaced++ < 12)
                ADD_FAILURE() << describe(ch) << " at " << ppem << " px measures " << size.cx
                              << " px wide, but the next glyph is drawn " << rightmostInk(together) - rightmostInk(apart)
                              << " px off that";
        }
        SelectObject(mdc, oldMeasuring);
        EXPECT_EQ(misplaced, 0) << "glyphs at " << ppem << " px whose drawn advance is not their measured width";
    }
}

// Every gap between letters and words is the design's gap enlarged like the strokes: each glyph, the space
// too, advances by its advance at 8 px times the scale, never by a rounded share of the em.
TEST_P(Glyphs, AdvanceByTheirDesignAdvanceEnlarged) {
    const int ppem = this->ppem();
    const int scale = std::max(1, ppem / kDesignPpem);
    std::vector<wchar_t> chars = printableChars();
    chars.insert(chars.begin(), L' ');
    PixelFont design(kDesignPpem, OUT_TT_PRECIS), enlarged(ppem, OUT_TT_PRECIS);
    TBitmap scratch(1, 1);
    HDC dc = scratch.canvas().handle();
    auto advance = [&](const PixelFont& font, wchar_t ch) {
        HGDIOBJ old = SelectObject(dc, font.get());
        SIZE size{};
        EXPECT_TRUE(GetTextExtentPoint32W(dc, &ch, 1, &size));
        SelectObject(dc, old);
        return static_cast<int>(size.cx);
    };
    int wrong = 0;
    for (wchar_t ch : chars) {
        const int designAdvance = advance(design, ch), drawnAdvance = advance(enlarged, ch);
        if (drawnAdvance != designAdvance * scale && wrong++ < 12)
            ADD_FAILURE() << describe(ch) << " at " << ppem << " px advances " << drawnAdvance << " px, not "
                          << scale << " x its " << designAdvance << " px at " << kDesignPpem << " px";
    }
    EXPECT_EQ(wrong, 0) << "glyphs at " << ppem << " px whose advance is not their design advance enlarged";
}

// The program's four text sizes; MulDiv(points, dpi, 72) gives 11, 16, 19, 24 and 21, 32, 37, 48 pixels.
INSTANTIATE_TEST_SUITE_P(TextSizes, Glyphs,
                         testing::Values(TextSize{8, 96}, TextSize{12, 96}, TextSize{14, 96}, TextSize{18, 96},
                                         TextSize{8, 192}, TextSize{12, 192}, TextSize{14, 192},
                                         TextSize{18, 192}),
                         [](const testing::TestParamInfo<TextSize>& size) {
                             return std::to_string(size.param.points) + "pt_" + std::to_string(size.param.dpi) +
                                    "dpi";
                         });

} // namespace

