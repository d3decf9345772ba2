#!/usr/bin/env bash
# The built Tarrowin.exe declares itself per-monitor DPI aware in its manifest, so Windows hands it each monitor's
# scale instead of stretching its picture with a smoothing filter, and keeps asking for common controls 6 and the
# invoker's privilege level. Read with wrestool (icoutils), which shares no code with the program.
# Usage: bash tests/checks/dpiaware_check.sh SOURCE_DIR BUILD_DIR
set -uo pipefail
EXE=${2:?build folder}/Tarrowin.exe
[ -f "$EXE" ] || { echo "dpiaware_check: FAIL: $EXE is missing (build first)"; exit 1; }
command -v wrestool >/dev/null || { echo "dpiaware_check: FAIL: wrestool is not installed"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
wrestool -x -R --type=24 --name=1 -o "$work/manifest.xml" "$EXE" 2>/dev/null
[ -s "$work/manifest.xml" ] || { echo "dpiaware_check: FAIL: no manifest (type 24, id 1) in $EXE"; exit 1; }
/usr/bin/python3 - "$work/manifest.xml" <<'PY'
import sys
import xml.etree.ElementTree as ET
v1, v3 = "{urn:schemas-microsoft-com:asm.v1}", "{urn:schemas-microsoft-com:asm.v3}"
ws2005 = "{http://schemas.microsoft.com/SMI/2005/WindowsSettings}"
ws2016 = "{http://schemas.microsoft.com/SMI/2016/WindowsSettings}"
root = ET.parse(sys.argv[1]).getroot()
settings = [s for a in root.findall(v3 + "application") for s in a.findall(v3 + "windowsSettings")]
aware = [e.text.strip() for s in settings for e in s.findall(ws2005 + "dpiAware")]
awareness = [e.text.strip() for s in settings for e in s.findall(ws2016 + "dpiAwareness")]
controls = [a.get("version") for a in root.iter(v1 + "assemblyIdentity")
            if a.get("name") == "Microsoft.Windows.Common-Controls"]
levels = [e.attrib for e in root.iter(v3 + "requestedExecutionLevel")]
problems = []
if aware != ["true/pm"]:
    problems.append(f"dpiAware is {aware}, not ['true/pm']")
if [[p.strip() for p in a.split(",")] for a in awareness] != [["PerMonitorV2", "PerMonitor"]]:
    problems.append(f"dpiAwareness is {awareness}, not ['PerMonitorV2, PerMonitor']")
if controls != ["6.0.0.0"]:
    problems.append(f"common controls {controls}")
if levels != [{"level": "asInvoker", "uiAccess": "false"}]:
    problems.append(f"requestedExecutionLevel {levels}")
for p in problems:
    print(f"dpiaware_check: FAIL: {p}")
if problems:
    sys.exit(1)
print("dpiaware_check: per-monitor aware (true/pm; PerMonitorV2, PerMonitor), common controls 6, asInvoker")
PY
