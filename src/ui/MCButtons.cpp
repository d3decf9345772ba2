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

bool holdsQuote(std::wstring_view text) {
    for (std::size_t at = firstAtMostSpecial(text, 0, text.size()); at < text.size();
         at = firstAtMostSpecial(text, at + 1, text.size()))
        if (text[at] == L'"' || text[at] == L'\'') return true;
    return false;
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

void includeRect(RECT& into, const RECT& r) {
    if (r.right <= r.left || r.bottom <= r.top) return;
    if (into.right <= into.left || into.bottom <= into.top) {
        into = r;
        return;
    }
    into = RECT{std::min(into.left, r.left), std::min(into.top, r.top), std::max(into.right, r.right),
                std::max(into.bottom, r.bottom)};
}

void drawDescription(const std::wstring& Descr, tk::TCanvas& C, int BeginX, int BeginY, int Width, int LineHeight,
                     std::vector<RECT>* lines) {
    // Lines only go down, so nothing from a line that starts below the picture on can show; a description
    // of megabytes then costs what its visible lines cost.
    const RECT area = C.bounds();
    auto below = [&](int lineTop) { return LineHeight >= 0 && BeginY + lineTop >= area.bottom; };
    DescriptionWords words(Descr);
    std::wstring piece;
    int x = 0, y = 0;
    int lineOfLast = -1;
    auto drawn = [&](const RECT& r) {
        if (!lines || r.right <= r.left || r.bottom <= r.top) return;
        if (lineOfLast == y && !lines->empty())
            includeRect(lines->back(), r);
        else
            lines->push_back(r);
        lineOfLast = y;
    };
    while (!below(y) && words.next()) {
        const int w = pieceFor(words, C, BeginX, Width, area.right, piece);
        if (x + w > Width) {
            x = 0;
            y += LineHeight;
            if (below(y)) return;
        }
        drawn(C.textOut(BeginX + x, BeginY + y, piece));
        x += w;
        // Past the width, the next piece starts the next line whatever it holds.
        if (x > Width && below(y + LineHeight)) return;
        words.skip();
    }
}

namespace {

bool isQuote(wchar_t ch) { return ch == L'"' || ch == L'\''; }
bool isHighSurrogate(wchar_t ch) { return ch >= 0xD800 && ch <= 0xDBFF; }
bool isLowSurrogate(wchar_t ch) { return ch >= 0xDC00 && ch <= 0xDFFF; }

// A space and the word, cut as pieceFor cuts it: once it reaches past both the line and the picture, the
// rest can neither show nor move a later word.
std::wstring measuredPiece(tk::TCanvas& C, std::wstring_view word, int Width, int reach, int& w) {
    for (std::size_t limit = 256;; limit *= 2) {
        std::size_t n = limit < word.size() ? limit : word.size();
        if (n < word.size() && isHighSurrogate(word[n - 1])) ++n;
        std::wstring piece = L" ";
        piece.append(word.substr(0, n));
        w = C.textWidth(piece);
        if (n == word.size() || (w > Width && w >= reach)) return piece;
    }
}

struct DialogWord {
    std::wstring_view text;
    bool wraps = false; // a quoted run wider than the line
    std::wstring piece; // otherwise: the piece drawn for it
    int width = 0;
};

struct PlacedPiece {
    int x;
    int line;
    std::wstring text;
};

// How many characters of s from pos make a piece (a space before them) no wider than room.
std::size_t fittingChars(tk::TCanvas& C, std::wstring_view s, std::size_t pos, int room) {
    if (room <= 0) return 0;
    // Every glyph is at least a pixel wide, so no more characters than pixels can fit.
    std::size_t lo = 0, hi = s.size() - pos;
    if (hi > static_cast<std::size_t>(room)) hi = static_cast<std::size_t>(room);
    std::wstring piece;
    while (lo < hi) {
        const std::size_t mid = lo + (hi - lo + 1) / 2;
        piece.assign(1, L' ');
        piece.append(s.substr(pos, mid));
        if (C.textWidth(piece) <= room)
            lo = mid;
        else
            hi = mid - 1;
    }
    if (lo > 0 && isHighSurrogate(s[pos + lo - 1])) --lo;
    return lo;
}

// Places the words line by line, the word at `replaced` taken as `replacement`. Returns the number of lines
// used, or limit + 1 as soon as a piece would start below line `limit`.
int placeDialogWords(tk::TCanvas& C, int Width, const std::vector<DialogWord>& words, std::size_t replaced,
                     std::wstring_view replacement, int limit, std::vector<PlacedPiece>* out) {
    int x = 0, line = 0;
    bool placed = false;
    auto put = [&](std::wstring text, int w) {
        if (out) out->push_back(PlacedPiece{x, line, std::move(text)});
        x += w;
        placed = true;
    };
    for (std::size_t i = 0; i < words.size(); ++i) {
        const DialogWord& word = words[i];
        if (!word.wraps) {
            if (x + word.width > Width) {
                x = 0;
                if (++line >= limit) return limit + 1;
            }
            put(word.piece, word.width);
            continue;
        }
        // Inside the run its spaces separate as they do between words: each part is a piece of its own and
        // wraps as a word does, and only a part wider than a line is broken between its characters, from
        // the rest of the line it starts on.
        const std::wstring_view s = i == replaced ? replacement : word.text;
        for (std::size_t from = 0;;) {
            std::size_t to = s.find(L' ', from);
            if (to == std::wstring_view::npos) to = s.size();
            const std::wstring_view part = s.substr(from, to - from);
            std::size_t done = fittingChars(C, part, 0, Width - x);
            if (done < part.size() && x > 0 && fittingChars(C, part, 0, Width) == part.size()) done = 0;
            for (std::size_t at = 0;;) {
                if (done == 0 && at < part.size()) {
                    if (x > 0) {
                        x = 0;
                        if (++line >= limit) return limit + 1;
                        done = fittingChars(C, part, at, Width);
                    }
                    // Not one character fits a whole line: it stands there alone all the same.
                    if (done == 0) done = at + 1 < part.size() && isHighSurrogate(part[at]) ? 2 : 1;
                }
                std::wstring piece = L" ";
                piece.append(part.substr(at, done));
                const int w = C.textWidth(piece);
                put(std::move(piece), w);
                at += done;
                if (at >= part.size()) break;
                x = 0;
                if (++line >= limit) return limit + 1;
                done = fittingChars(C, part, at, Width);
            }
            if (to == s.size()) break;
            from = to + 1;
        }
    }
    return placed ? line + 1 : 0;
}

// Where the quoted middle of a text or run lies: after its first quote, up to the last of the same quote or its
// end. A name may hold that quote itself, and the questions put none after the name's closing one.
struct QuotedSpan {
    std::size_t start = 0;
    std::size_t end = 0;
};

QuotedSpan quotedSpan(std::wstring_view word) {
    std::size_t open = 0;
    while (open < word.size() && !isQuote(word[open])) ++open;
    if (open >= word.size()) return QuotedSpan{word.size(), word.size()};
    const std::size_t close = word.rfind(word[open]);
    return QuotedSpan{open + 1, close == open ? word.size() : close};
}

// The run with its quoted middle cut to `kept` characters, half from its beginning and half from its end,
// "…" between them; the quotes and what follows the run stay.
std::wstring shortenedRun(std::wstring_view word, std::size_t kept) {
    const QuotedSpan span = quotedSpan(word);
    const std::wstring_view inner = word.substr(span.start, span.end - span.start);
    std::size_t head = (kept + 1) / 2, tail = kept / 2;
    if (head > inner.size()) head = inner.size();
    if (tail > inner.size() - head) tail = inner.size() - head;
    // Never between the two halves of a character beyond the 16-bit range.
    if (head > 0 && isHighSurrogate(inner[head - 1])) --head;
    if (tail > 0 && isLowSurrogate(inner[inner.size() - tail])) --tail;
    std::wstring out(word.substr(0, span.start));
    out.append(inner.substr(0, head));
    out += L'\u2026';
    out.append(inner.substr(inner.size() - tail));
    out.append(word.substr(span.end));
    return out;
}

} // namespace

void drawDialogText(const std::wstring& text, tk::TCanvas& C, int BeginX, int BeginY, int Width, int LineHeight,
                    int maxLines) {
    const int reach = C.bounds().right - BeginX;
    std::vector<DialogWord> words;
    std::size_t longest = 0;
    bool anyWraps = false;
    // The words that touch the quoted name make one run, so the name is placed and shortened as a whole even
    // where quotes or spaces inside it end a word.
    const QuotedSpan name = quotedSpan(text);
    const std::size_t nameFrom = name.start - 1, nameTo = name.end + 1;
    std::size_t runStart = text.size();
    DescriptionWords cursor(text);
    while (cursor.next()) {
        bool whole = false;
        DialogWord word;
        word.text = cursor.word(text.size(), whole);
        cursor.skip();
        const std::size_t at = static_cast<std::size_t>(word.text.data() - text.data());
        if (name.start < text.size() && at < nameTo && at + word.text.size() > nameFrom) {
            if (runStart < text.size()) {
                words.back().text = std::wstring_view(text).substr(runStart, at + word.text.size() - runStart);
                continue;
            }
            runStart = at;
        }
        words.push_back(std::move(word));
    }
    for (std::size_t i = 0; i < words.size(); ++i) {
        DialogWord& word = words[i];
        if (holdsQuote(word.text)) {
            int w = 0;
            measuredPiece(C, word.text, Width, reach, w);
            word.wraps = w > Width;
        }
        if (word.wraps && (!anyWraps || word.text.size() > words[longest].text.size())) longest = i;
        anyWraps |= word.wraps;
    }
    if (!anyWraps || maxLines < 1) {
        drawDescription(text, C, BeginX, BeginY, Width, LineHeight);
        return;
    }
    for (DialogWord& word : words)
        if (!word.wraps) word.piece = measuredPiece(C, word.text, Width, reach, word.width);

    const std::wstring_view run = words[longest].text;
    std::wstring shortened;
    std::wstring_view chosen = run;
    if (placeDialogWords(C, Width, words, longest, run, maxLines, nullptr) > maxLines) {
        // The most characters of the run's middle that let the text fit; no more characters than pixels fit.
        const QuotedSpan span = quotedSpan(run);
        std::size_t lo = 0, hi = span.end - span.start > 0 ? span.end - span.start - 1 : 0;
        const std::size_t bound = static_cast<std::size_t>(maxLines) * static_cast<std::size_t>(Width);
        if (hi > bound) hi = bound;
        while (lo < hi) {
            const std::size_t mid = lo + (hi - lo + 1) / 2;
            if (placeDialogWords(C, Width, words, longest, shortenedRun(run, mid), maxLines, nullptr) <= maxLines)
                lo = mid;
            else
                hi = mid - 1;
        }
        shortened = shortenedRun(run, lo);
        chosen = shortened;
    }
    std::vector<PlacedPiece> pieces;
    // Where even the shortest run leaves the text too long, what starts below the last line is left out.
    placeDialogWords(C, Width, words, longest, chosen, maxLines, &pieces);
    for (const PlacedPiece& p : pieces) C.textOut(BeginX + p.x, BeginY + p.line * LineHeight, p.text);
}
