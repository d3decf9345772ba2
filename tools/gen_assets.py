"""Writes every generated asset of Tarrowin: the eight bitmaps, the font, the click and the icon.

Usage: /usr/bin/python3 tools/gen_assets.py [--out DIR]    (default: resources/ beside tools/)
Debian's python3 is needed for fontTools. The output is the same, byte for byte, on every run;
tests/assets_check.sh regenerates into a temporary folder and compares with the committed files.
"""

import argparse
import hashlib
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

import make_bitmaps  # noqa: E402
import make_click  # noqa: E402
import make_font  # noqa: E402
import make_icon  # noqa: E402


STAMP = "assets_stamp.h"


def stamp(assets):
    """A header that Tarrowin.rc includes: CMake rebuilds the resources when an included file changes, but it
    does not look at the files that the resource statements name, so their digests are written here."""
    lines = ["// Written by tools/gen_assets.py; a digest of every generated asset, so that a changed asset",
             "// changes this header and the build compiles Tarrowin.rc again."]
    for name, data in sorted(assets.items()):
        lines.append(f"// {name} {len(data)} {hashlib.sha256(data).hexdigest()}")
    return ("\n".join(lines) + "\n").encode("ascii")


def all_assets():
    assets = dict(make_bitmaps.all_bitmaps())
    assets["mcfont.ttf"] = make_font.build_font()
    assets["click.wav"] = make_click.wav_bytes()
    assets["tarrowin.ico"] = make_icon.ico_bytes()
    assets[STAMP] = stamp(assets)
    return assets


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", type=Path, default=Path(__file__).resolve().parent.parent / "resources")
    args = parser.parse_args()
    assets = all_assets()
    args.out.mkdir(parents=True, exist_ok=True)
    for name, data in sorted(assets.items()):
        (args.out / name).write_bytes(data)
        print(f"{name}: {len(data)} bytes")


if __name__ == "__main__":
    main()
