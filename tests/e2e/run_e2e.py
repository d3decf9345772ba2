"""Runs the end-to-end suite: the journeys, the faults and the switching between programs, each from a fresh
program folder, on an X display (with a window manager) and in a Wine prefix of the suite's own. Screenshots
land in <build>/e2e-shots/<case>/; a case that fails leaves what it saw (the failure, the program's exit codes,
its logs and screenshots) in <build>/e2e-failures/<case>/, which the summary names.

  /usr/bin/python3 tests/e2e/run_e2e.py SOURCE_DIR BUILD_DIR [-k SUBSTRING ...] [--part K/N] [--handback]
                                        [--keep] [--docs DIR]

-k runs only the cases whose name holds one of the substrings; --part K/N runs every N-th case from the K-th on,
on a display and in a Wine prefix of that part's own, so N parts can run side by side; --handback adds the cases
of the keyboard's hand-back after a switch, which Wine 8 cannot pass (see switching.HANDBACK) and which are
otherwise reported as skipped; --keep leaves the sandboxes in /tmp for a look; --docs writes the small
first-start and progress screenshots for the README into DIR.
"""

import argparse
import sys
import time
import traceback
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

from harness import Suite  # noqa: E402
import faults  # noqa: E402
import journeys  # noqa: E402
import switching  # noqa: E402


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("source_dir")
    parser.add_argument("build_dir")
    parser.add_argument("-k", action="append", default=[])
    parser.add_argument("--part")
    parser.add_argument("--handback", action="store_true")
    parser.add_argument("--keep", action="store_true")
    parser.add_argument("--docs")
    args = parser.parse_args()

    # Every case is listed, so a part that would run one it leaves out reports it as skipped, with the reason.
    skipped = {}
    if not args.handback:
        skipped.update((n, switching.HANDBACK_SKIPPED) for n, _ in switching.HANDBACK)
    cases = journeys.JOURNEYS + faults.FAULTS + switching.SWITCHING + switching.HANDBACK
    if args.k:
        cases = [(n, f) for n, f in cases if any(k in n for k in args.k)]
    part = ""
    if args.part:
        k, n = map(int, args.part.split("/"))
        if not 1 <= k <= n:
            parser.error("--part K/N needs 1 <= K <= N")
        cases = cases[k - 1::n]
        part = f"-{k}"
    suite = Suite(args.source_dir, args.build_dir, keep=args.keep, part=part)
    results = []
    started = time.monotonic()
    try:
        suite.start()
        for name, case in cases:
            if name in skipped:
                results.append((name, "SKIP", 0.0, skipped[name]))
                print(f"SKIP {name}: {skipped[name]}", flush=True)
                continue
            suite.begin_journey(name)
            t0 = time.monotonic()
            try:
                case(suite)
                results.append((name, "PASS", time.monotonic() - t0, ""))
            except Exception as e:  # one failing case must not stop the others
                detail = "".join(traceback.format_exception_only(type(e), e)).strip()
                if not isinstance(e, AssertionError):
                    detail += "\n" + traceback.format_exc()
                kept = keep_failure(suite, name, detail)
                results.append((name, "FAIL", time.monotonic() - t0, detail, kept))
            status, seconds = results[-1][1], results[-1][2]
            print(f"{status} {name} ({seconds:.1f} s)", flush=True)
            if status == "FAIL":
                print("     " + results[-1][3].replace("\n", "\n     "), flush=True)
                print(f"     what it saw is kept in {results[-1][4]}", flush=True)
        if args.docs:
            write_docs(suite, Path(args.docs))
    finally:
        suite.stop()

    if suite.notes:
        print("\nWhat the fault cases saw:")
        for case, text in suite.notes:
            print(f"  {case}: {text}")
    failed = [r for r in results if r[1] == "FAIL"]
    passed = [r for r in results if r[1] == "PASS"]
    left_out = [r for r in results if r[1] == "SKIP"]
    print(f"\n{len(passed)} of {len(results)} cases passed, {len(failed)} failed, {len(left_out)} skipped, "
          f"in {time.monotonic() - started:.0f} s; screenshots in {suite.shots_dir}")
    for name, _status, _seconds, reason in left_out:
        print(f"  skipped {name}: {reason}")
    for name, _status, _seconds, _detail, kept in failed:
        print(f"  failed {name}: its log, screenshots and the program's exit code are kept in {kept}")
    return 1 if failed or not passed else 0


def keep_failure(suite, name, detail):
    """The folder holding what the failed case saw, or why it could not be kept."""
    try:
        return suite.keep_failure(name, detail)
    except Exception as e:  # the case's failure is the one to report
        return f"nowhere: keeping it failed ({e})"


def write_docs(suite, docs):
    """The README's pictures: the first start and a copy half-way, at full size in a small palette (the program's
    pictures hold few colours, so nothing visible is lost)."""
    from PIL import Image
    docs.mkdir(parents=True, exist_ok=True)
    pictures = {"first-start.png": suite.shots_dir / "first-start" / "01-first-start.png",
                "progress.png": getattr(suite, "progress_shot", None)}
    for name, source in pictures.items():
        if source is None or (isinstance(source, Path) and not source.exists()):
            print(f"no picture for {name}: run the journeys that take it")
            continue
        image = Image.open(source) if isinstance(source, Path) else source
        small = image.convert("RGB").quantize(colors=64, method=Image.MEDIANCUT, dither=Image.NONE)
        small.save(docs / name, optimize=True)


if __name__ == "__main__":
    sys.exit(main())
