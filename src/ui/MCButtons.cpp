#include "ui/MCButtons.h"

#include "ui/Resources.h"

#include <emmintrin.h>

#include <string_view>
#include <utility>

void TMCButtons::useBitmapsOf(TResources& look) {
    BTNL = &look.bmpBtnL;
    BTNM = &look.bmpBtnM;
    BTNR = &look.bmpBtnR;
    BTNHL = &look.bmpBtnHL;
    BTNHM = &look.bmpBtnHM;
    BTNHR = &look.bmpBtnHR;
}

int TMCButtons::add(const std::wstring& buttonCaption, int bX, int bY) {
    MCButton b;
    b.Caption = buttonCaption;
    b.X = bX;
    b.Y = bY;
    {
        // Measured at 14 pt although drawn at 12: the wider margin is part of the look.
        tk::TBitmap scratch(1, 1);
        scratch.canvas().Font.Name = L"Minecraft";
        scratch.canvas().Font.Size = 14;
        b.Width = scratch.canvas().textWidth(buttonCaption) + 40;
    }
    b.Height = 32;
    b.Visible = true;
    Buttons.push_back(std::move(b));
    ButtonsCount = static_cast<int>(Buttons.size());
    return ButtonsCount - 1;
}

bool TMCButtons::checkColision(int mX, int mY) {
    for (int i = 0; i < ButtonsCount; ++i) {
        const MCButton& b = Buttons[i];
        // All four edges count: the hit area is one pixel wider and higher than the image.
        if (b.Visible && b.X <= mX && mX <= b.X + b.Width && b.Y <= mY && mY <= b.Y + b.Height) {
            isMouseOn = true;
            buttonIndex = i;
            break;
        }
        isMouseOn = false;
    }
    if (buttonIndex != lastButtonIndex || isMouseOn != lastButtonState) {
        lastButtonIndex = buttonIndex;
        lastButtonState = isMouseOn;
        return true;
    }
    return false;
}

void TMCButtons::drawButtons(tk::TCanvas& C) {
    C.Font.Name = L"Minecraft";
    C.Font.Size = 12;
    for (int i = 0; i < ButtonsCount; ++i) {
        const MCButton& b = Buttons[i];
        if (!b.Visible) continue;
        drawButton(C, b.X, b.Y, b.Width, isMouseOn && i == buttonIndex);
        int tw = C.textWidth(b.Caption);
        int tx = b.Width / 2 + b.X - tw / 2; // C++ division truncates toward zero, as div does
        C.Font.Color = 4144959;
        C.textOut(tx + 2, b.Y + 6, b.Caption);
        C.Font.Color = 0xFFFFFF;
        C.textOut(tx, b.Y + 4, b.Caption);
    }
}

void TMCButtons::drawButton(tk::TCanvas& C, int bX, int bY, int Width, bool Hover) {
    tk::TBitmap& left = *(Hover ? BTNHL : BTNL);
    tk::TBitmap& middle = *(Hover ? BTNHM : BTNM);
    tk::TBitmap& right = *(Hover ? BTNHR : BTNR);
    C.draw(bX, bY, left);
    // Copied, not stretched: the leftmost Width - 6 columns at their own size.
    if (Width > 6) C.copyRect(RECT{bX + 3, bY, bX + Width - 3, bY + 32}, middle.canvas(), RECT{0, 0, Width - 6, 32});
    C.draw(bX + Width - 3, bY, right);
}

namespace {

bool isSeparator(wchar_t ch) { return ch == L' ' || ch == L'\r' || ch == L'\n'; }

// The separators and both quotes all lie at or below the apostrophe, so a word is looked through for such
// characters only, eight at a time: a word or a quoted run of megabytes is crossed in about a millisecond.
constexpr wchar_t kHighestSpecial = L'\'';

std::size_t firstAtMostSpecial(std::wstring_view text, std::size_t from, std::size_t to) {
    const __m128i bound = _mm_set1_epi16(static_cast<short>(kHighestSpecial));
    const __m128i zero = _mm_setzero_si128();
    while (from + 8 <= to) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + from));
        // A lane at or below the bound saturates to zero.
        const int mask = _mm_movemask_epi8(_mm_cmpeq_epi16(_mm_subs_epu16(v, bound), zero));
        if (mask) return from + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask))) / 2;
        from += 8;
    }
    while (from < to && text[from] > kHighestSpecial) ++from;
    return from;
}

std::size_t firstEqual(std::wstring_view text, std::size_t from, std::size_t to, wchar_t ch) {
    const __m128i wanted = _mm_set1_epi16(static_cast<short>(ch));
    while (from + 8 <= to) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + from));
        const int mask = _mm_movemask_epi8(_mm_cmpeq_epi16(v, wanted));
        if (mask) return from + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask))) / 2;
        from += 8;
    }
    while (from < to && text[from] != ch) ++from;
    return from;
}

// Walks the words of a text one at a time, so a drawing that stops early never splits the rest.
class DescriptionWords {
public:
    explicit DescriptionWords(std::wstring_view text) : text_(text) {}

    // Moves to the start of the next word; false when none is left.
    bool next() {
        while (start_ < text_.size() && isSeparator(text_[start_])) ++start_;
        return start_ < text_.size();
    }

    // The current word, or only its first `limit` characters when it may be longer; `whole` tells which.
    std::wstring_view word(std::size_t limit, bool& whole) const {
        const std::size_t bound = limit < text_.size() - start_ ? start_ + limit : text_.size();
        const std::size_t end = wordEnd(bound);
        whole = end < bound || bound == text_.size();
        return text_.substr(start_, end - start_);
    }

    void skip() { start_ = wordEnd(text_.size()); }

private:
    // Where the current word ends, looking no further than bound.
    std::size_t wordEnd(std::size_t bound) const {
        std::size_t i = start_;
        while ((i = firstAtMostSpecial(text_, i, bound)) < bound) {
            const wchar_t ch = text_[i];
            if (isSeparator(ch)) return i;
            ++i;
            if (ch == L'\'' || ch == L'"') {
                // Nothing separates up to the closing quote.
                const std::size_t close = firstEqual(text_, i, bound, ch);
                if (close == bound) return bound;
                i = close + 1;
            }
        }
        return bound;
    }

    std::wstring_view text_;
    std::size_t start_ = 0;
};

} // namespace

std::vector<std::wstring> splitDescription(const std::wstring& Descr) {
    std::vector<std::wstring> words;
    DescriptionWords cursor(Descr);
    while (cursor.next()) {
        bool whole = false;
        words.emplace_back(cursor.word(Descr.size(), whole));
        cursor.skip();
    }
    return words;
}

namespace {

// The piece for the current word, a space and the word, and its width. A word of megabytes is cut once its
// measured part reaches past both the wrapping width and the picture's right edge: the rest can neither show
// (a glyph starts where the advances before it end) nor change where later words go (a piece wider than the
// width starts a line of its own and ends it, whatever its exact width).
int pieceFor(const DescriptionWords& words, tk::TCanvas& C, int BeginX, int Width, int right, std::wstring& piece) {
    constexpr std::size_t kShortWord = 256;
    for (std::size_t limit = kShortWord;; limit *= 2) {
        bool whole = false;
        std::wstring_view word = words.word(limit, whole);
        // Never between the two halves of a character beyond the 16-bit range.
        if (!whole && word.back() >= 0xD800 && word.back() <= 0xDBFF) word = words.word(limit + 1, whole);
        piece.assign(1, L' ');
        piece.append(word);
        const int w = C.textWidth(piece);
        if (whole || (w > Width && BeginX + w >= right)) return w;
    }
}

} // namespace

void drawDescription(const std::wstring& Descr, tk::TCanvas& C, int BeginX, int BeginY, int Width, int LineHeight) {
    // Lines only go down, so nothing from a line that starts below the picture on can show; a description
    // of megabytes then costs what its visible lines cost.
    const RECT area = C.bounds();
    auto below = [&](int lineTop) { return LineHeight >= 0 && BeginY + lineTop >= area.bottom; };
    DescriptionWords words(Descr);
    std::wstring piece;
    int x = 0, y = 0;
    while (!below(y) && words.next()) {
        const int w = pieceFor(words, C, BeginX, Width, area.right, piece);
        if (x + w > Width) {
            x = 0;
            y += LineHeight;
            if (below(y)) return;
        }
        C.textOut(BeginX + x, BeginY + y, piece);
        x += w;
        // Past the width, the next piece starts the next line whatever it holds.
        if (x > Width && below(y + LineHeight)) return;
        words.skip();
    }
}
