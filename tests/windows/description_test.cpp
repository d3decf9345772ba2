// Word-wrapped text that stops where the picture ends: the same pixels as the whole text drawn to its end,
// for texts that end above, at and below the bottom edge of the canvas, and for words far wider than it.
#include "LookFixture.h"

#include "ui/MCButtons.h"
#include "ui/toolkit/Canvas.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using tk::TBitmap;

namespace {

constexpr tk::TColor kSilver = 12632256;

struct Geometry {
    const char* name;
    int canvasWidth;
    int fontSize;
    int beginX, beginY, width, lineHeight;
};
// A tile's description in the main window, and the dialog's message.
constexpr Geometry kTile{"tile", 380, 8, 23, 46, 360, 16};
constexpr Geometry kDialog{"dialog", 600, 14, 25, 25, 550, 20};
// Where the picture ends before the wrapping width, and far after it: a cut word must leave the following
// words where the whole word would have put them, and must still reach the right edge.
constexpr Geometry kWiderThanPicture{"wrapping wider than the picture", 300, 8, 10, 10, 2000, 16};
constexpr Geometry kNarrowWrap{"wrapping far inside the picture", 3000, 8, 10, 10, 100, 16};

TBitmap canvasFor(const Geometry& g, int width, int height) {
    TBitmap b(width, height);
    b.canvas().Brush = {1, tk::BrushStyle::Solid};
    b.canvas().fillRect(RECT{0, 0, width, height});
    b.canvas().Font.Name = L"Minecraft";
    b.canvas().Font.Size = g.fontSize;
    b.canvas().Font.Color = kSilver;
    b.canvas().Brush.Style = tk::BrushStyle::Clear;
    return b;
}

// A word that fills more than half of a line and less than all of it, so each one stands on a line of its
// own; it begins with a capital that carries an accent, the tallest ink the font has.
std::wstring lineWord(const Geometry& g, int n) {
    TBitmap measure = canvasFor(g, 1, 1);
    std::wstring word = L"Ż" + std::to_wstring(n);
    const int start = measure.canvas().textWidth(L" " + word), step = measure.canvas().textWidth(L"ółw");
    for (int w = start + step; w <= g.width * 2 / 3; w += step) word += L"ółw";
    return word;
}

std::wstring lines(const Geometry& g, int count) {
    std::wstring text;
    for (int i = 0; i < count; ++i) text += lineWord(g, i) + (i % 3 == 2 ? L"\r\n" : L" ");
    return text;
}

// How many lines of the geometry start inside a canvas of this height.
int linesInside(const Geometry& g, int height) { return (height - g.beginY + g.lineHeight - 1) / g.lineHeight; }

// The text drawn word by word to its end, as the wrapping rules say, without stopping anywhere.
void drawWhole(const std::wstring& text, tk::TCanvas& canvas, const Geometry& g) {
    int x = 0, y = 0;
    for (const std::wstring& word : splitDescription(text)) {
        const std::wstring piece = L" " + word;
        const int w = canvas.textWidth(piece);
        if (x + w > g.width) {
            x = 0;
            y += g.lineHeight;
        }
        canvas.textOut(g.beginX + x, g.beginY + y, piece);
        x += w;
    }
}

struct Case {
    const char* name;
    std::wstring text;
    int height; // of the canvas
};

std::vector<Case> casesFor(const Geometry& g) {
    const int h = 160;
    const int inside = linesInside(g, h);
    const int lastTop = g.beginY + (inside - 1) * g.lineHeight; // the lowest line that starts inside
    const std::wstring giant(100000, L'x');
    return {
        {"ends two lines above the edge", lines(g, inside - 2), h},
        {"the last line cut by the edge", lines(g, inside), lastTop + 3},
        {"the last line starts on the edge's last row", lines(g, inside), lastTop + 1},
        {"the next line starts exactly at the edge", lines(g, inside + 1), lastTop + g.lineHeight},
        {"runs far below", lines(g, 120), h},
        {"short words fill the last visible line", [] {
             std::wstring t;
             for (int i = 0; i < 400; ++i) t += L"ala ma kota ";
             return t;
         }(), h},
        {"a long word that fits, then short words", std::wstring(300, L'x') + L" ala ma kota i psa" + lines(g, 8), h},
        {"a word far wider than the picture, then more lines", L"ala " + giant + L" " + lines(g, 3), h},
        {"a giant first word holding a character beyond 16 bits",
         std::wstring(255, L'y') + L"\U0001F600" + giant, h},
        {"a quoted run of words wider than the picture", L"usunąć \"" + lines(g, 300) + L"\"? " + lines(g, 2), h},
        {"an unclosed quote to the end", L"kopia 'bez końca " + lines(g, 300), h},
        {"separators only after the last visible line", lines(g, inside) + std::wstring(50000, L' '), h},
    };
}

TEST(DescriptionStop, SamePixelsAsTheWholeTextDrawn) {
    ensureLookLoaded();
    for (const Geometry& g : {kTile, kDialog, kWiderThanPicture, kNarrowWrap}) {
        for (const Case& c : casesFor(g)) {
            SCOPED_TRACE(std::string(g.name) + ": " + c.name);
            TBitmap drawn = canvasFor(g, g.canvasWidth, c.height);
            drawDescription(c.text, drawn.canvas(), g.beginX, g.beginY, g.width, g.lineHeight);

            TBitmap whole = canvasFor(g, g.canvasWidth, c.height);
            drawWhole(c.text, whole.canvas(), g);

            EXPECT_TRUE(samePixels(drawn, whole));
            EXPECT_GT(countPixels(drawn, kSilver), 0);
            // The canvas state is the caller's.
            EXPECT_EQ(drawn.canvas().Font.Size, g.fontSize);
            EXPECT_EQ(drawn.canvas().Brush.Style, tk::BrushStyle::Clear);
        }
    }
}

// A dialog's text is drawn as a description is, whatever its length and its line limit, unless it holds a
// quoted run wider than the line: a long message, a name that fits, and a word without quotes far wider than
// the picture all keep their pixels.
TEST(DialogText, WithoutAQuotedRunWiderThanTheLineTheSamePixelsAsADescription) {
    ensureLookLoaded();
    const Geometry& g = kDialog;
    std::vector<Case> cases = casesFor(g);
    std::erase_if(cases, [](const Case& c) { return std::string(c.name).find("quote") != std::string::npos; });
    for (const std::wstring& text :
         {std::wstring(L"BŁĄD: Nie udało się skopiować wszystkich plików. Ta kopia gry może nie działać poprawnie."),
          std::wstring(L"Czy na pewno chcesz usunąć \"Kraina łąk\"?"),
          std::wstring(L"Katalog o nazwie \"kopia 'druga'\" już istnieje lub jest ona nie prawidłowa. Czy chcesz "
                       L"wybrać inną nazwę?"),
          std::wstring(L"Najpierw zaznacz kopię gry, którą chcesz usunąć."), std::wstring(L"Czy na pewno chcesz usunąć \"\"?"),
          L"Nie " + std::wstring(400, L'x') + L" wiem"})
        cases.push_back(Case{"a text of the program's kind", text, 160});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int lines : {1, 2, 4}) {
            TBitmap drawn = canvasFor(g, g.canvasWidth, c.height);
            drawDialogText(c.text, drawn.canvas(), g.beginX, g.beginY, g.width, g.lineHeight, lines);
            TBitmap description = canvasFor(g, g.canvasWidth, c.height);
            drawDescription(c.text, description.canvas(), g.beginX, g.beginY, g.width, g.lineHeight);
            EXPECT_TRUE(samePixels(drawn, description)) << lines << " lines";
        }
    }
}

} // namespace
