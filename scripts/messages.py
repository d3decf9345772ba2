#!/usr/bin/python3
"""The texts Tarrowin can show a player, collected from its sources, and whether the players' guide names them.

  /usr/bin/python3 scripts/messages.py [SOURCE_DIR]               lists the texts, one a line
  /usr/bin/python3 scripts/messages.py SOURCE_DIR --check GUIDE   names each text GUIDE lacks; exit 1 if any

A text is any string literal in src/ (every .cpp and .h, outside comments) that holds a letter outside ASCII or
two words side by side: the dialog's messages and questions, the reasons after "BŁĄD: ", the tile and window
texts, the error report's own text. Literals side by side are one, as the compiler joins them; where the code
joins a text with a name or a number, each literal piece is a text of its own, so the guide quotes every piece
whole. Where the literal stands in the code does not matter, so code moved between files keeps its texts. The
guide is compared with its white space collapsed, since it wraps long messages over several lines.
"""

import re
import sys
from pathlib import Path

# Literals that match the rule but never reach the screen, each with its reason.
NEVER_SHOWN = {
    "I/O error": "an IoError is reported by the system's description of its code, never by what()",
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


def program_texts(source_dir):
    texts = set()
    for path in sorted(Path(source_dir, "src").rglob("*")):
        if path.suffix in (".cpp", ".h"):
            for literal in literals(path.read_text(encoding="utf-8")):
                text = literal.strip()
                if is_text(text) and text not in NEVER_SHOWN:
                    texts.add(text)
    return sorted(texts)


def collapse(text):
    return re.sub(r"\s+", " ", text)


def main(argv):
    source_dir = argv[1] if len(argv) > 1 else "."
    texts = program_texts(source_dir)
    if not texts:
        print(f"messages.py: no texts found under {source_dir}/src", file=sys.stderr)
        return 2
    if len(argv) > 3 and argv[2] == "--check":
        guide = collapse(Path(argv[3]).read_text(encoding="utf-8-sig"))
        missing = [t for t in texts if collapse(t) not in guide]
        for t in missing:
            print(f"the guide does not name: {t}")
        return 1 if missing else 0
    print("\n".join(texts))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
