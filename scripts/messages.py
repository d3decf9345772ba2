#!/usr/bin/python3
"""The texts Tarrowin can show a player, collected from its sources, and whether the players' guide names them.

  /usr/bin/python3 scripts/messages.py [SOURCE_DIR]               lists the texts, one a line
  /usr/bin/python3 scripts/messages.py SOURCE_DIR --check GUIDE   names each text GUIDE lacks; exit 1 if any

A text is any string literal in src/ (every .cpp and .h, outside comments and #include lines) that holds a
letter outside ASCII or two words side by side: the dialog's messages and questions, the reasons after
"BŁĄD: ", the tile and window texts, the error report's own text. Literals side by side are one, as the
compiler joins them; where the code joins a text with a name or a number, each literal piece is a text of its
own, so the guide quotes every piece whole. Where the literal stands in the code does not matter, so code moved
between files keeps its texts. The guide is compared with its white space collapsed, since it wraps long
messages over several lines.

A literal of one word of ASCII letters (a colon after it allowed) is a text too: the button captions "Dodaj",
"OK", "Tak", "Anuluj", the pieces "Strona: " and " MB". Such a word is common in any Polish text, so the guide
must name it as the program shows it: a whole caption (the literal has no space at its ends) in double quotes
("Dodaj"), a piece joined with numbers as a word of its own (MB, not inside another word). Names the code
passes to the system are words too and never reach the screen: those with a capital after a small letter
(GetDpiForWindow, TarrowinWindow), which no Polish word has, are left out by that; the rest (resources, device
names, the store's folder and file names) NEVER_SHOWN lists with their reasons, so a new word is either named
by the guide or listed there. Not checked: a piece of one letter (the " z " of "Strona: 1 z 2", which any
Polish text holds), and literals with a digit, dot, slash or underscore: file names, paths and exports, never
shown alone.
"""

import re
import sys
from pathlib import Path

# Literals that match the rules but never reach the screen, each with its reason.
NEVER_SHOWN = {
    "I/O error": "an IoError is reported by the system's description of its code, never by what()",
    **dict.fromkeys(["BG", "FOOTER", "BTNL", "BTNM", "BTNR", "BTNHL", "BTNHM", "BTNHR", "CLICK", "MCFONT",
                     "MAINICON"], "the name of a resource in the exe"),
    "EDIT": "the system's window class of the text box",
    **dict.fromkeys(["CON", "PRN", "AUX", "NUL", "COM", "LPT"], "a device name a folder name is tested against"),
    "Minecraft": "the font's face name",
    "APPDATA": "the environment variable the game is started with",
    "open": "the shell's verb",
    "minecrafts": "the store folder's name",
    "name": "the name file's name",
}


def literals(source):
    """The string literals of C++ source text (ordinary and wide), comments and character literals skipped;
    literals side by side are one, as the compiler joins them."""
    out, i, n = [], 0, len(source)
    joining = False  # the last token was a string literal
    while i < n:
        c = source[i]
        if source.startswith("//", i):
            i = source.find("\n", i)
            i = n if i < 0 else i
        elif source.startswith("/*", i):
            i = source.find("*/", i + 2)
            i = n if i < 0 else i + 2
        elif c == "#" and source[source.rfind("\n", 0, i) + 1:i].strip() == "":
            # A preprocessor line: its quoted paths are files, not texts.
            i = source.find("\n", i)
            i = n if i < 0 else i
            joining = False
        elif c in "\"'":
            j, text = i + 1, []
            while j < n and source[j] != c:
                if source[j] == "\\":
                    escape = source[j + 1]
                    text.append({"n": "\n", "r": "\r", "t": "\t", "0": "\0"}.get(escape, escape))
                    j += 2
                else:
                    text.append(source[j])
                    j += 1
            if c == '"':
                if joining:
                    out[-1] += "".join(text)
                else:
                    out.append("".join(text))
            joining = c == '"'
            i = j + 1
        elif c.isspace() or (c in "LuU8" and joining and source[i + 1:i + 2] in ('"', "8")):
            i += 1
        else:
            joining = False
            i += 1
    return out


def is_text(literal):
    return any(ord(ch) > 127 for ch in literal) or re.search(r"[A-Za-z]{2,} +[-A-Za-z0-9(%]", literal) is not None


def is_word(literal):
    """One word of ASCII letters, a colon after it allowed, spaces at its ends allowed. A capital after a small
    letter (GetDpiForWindow, TarrowinWindow) makes a name of a function or class, never a Polish word."""
    return re.fullmatch(r" *[A-Za-z]{2,}:? *", literal) is not None and re.search("[a-z][A-Z]", literal) is None


def program_texts(source_dir):
    """The texts (stripped) and the words, each word with whether it is a whole caption."""
    texts, words = set(), {}
    for path in sorted(Path(source_dir, "src").rglob("*")):
        if path.suffix in (".cpp", ".h"):
            for literal in literals(path.read_text(encoding="utf-8")):
                text = literal.strip()
                if text in NEVER_SHOWN:
                    continue
                if is_text(text):
                    texts.add(text)
                elif is_word(literal):
                    words[text] = words.get(text, False) or text == literal
    return sorted(texts), dict(sorted(words.items()))


def collapse(text):
    return re.sub(r"\s+", " ", text)


def names_word(guide, word, whole):
    if whole:
        return f'"{word}"' in guide
    return re.search(rf"(?<!\w){re.escape(word)}(?!\w)", guide) is not None


def main(argv):
    source_dir = argv[1] if len(argv) > 1 else "."
    texts, words = program_texts(source_dir)
    if not texts:
        print(f"messages.py: no texts found under {source_dir}/src", file=sys.stderr)
        return 2
    if len(argv) > 3 and argv[2] == "--check":
        guide = collapse(Path(argv[3]).read_text(encoding="utf-8-sig"))
        missing = [t for t in texts if collapse(t) not in guide]
        for t in missing:
            print(f"the guide does not name: {t}")
        for word, whole in words.items():
            if not names_word(guide, word, whole):
                missing.append(word)
                shown = f'"{word}"' if whole else f"{word} as a word of its own"
                print(f"the guide does not name: {shown} (a word that never reaches the screen goes into"
                      " NEVER_SHOWN in scripts/messages.py with its reason)")
        return 1 if missing else 0
    print("\n".join([*texts, *words]))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
