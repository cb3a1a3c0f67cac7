#!/usr/bin/env bash
# Builds the Windows packages (the windows-package preset) in
# build/windows-package/ and checks the ZIP: its files sit under one top
# folder named as the ZIP, digitsum-<version>-win32/, which holds
# bin/digitsum.exe, README.txt and LICENSE.txt and nothing else, the text
# files in CR LF. The installer, digitsum-<version>-win32.exe, must be there
# beside it (tools/check-windows-installer.sh runs it).
# Usage: tools/check-windows-packages.sh
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --workflow --preset windows-package
zip=$(ls build/windows-package/digitsum-*-win32.zip)
python3 - "$zip" <<'PY'
import os, sys, zipfile
path = sys.argv[1]
top = os.path.basename(path)[:-len(".zip")]
names = zipfile.ZipFile(path).namelist()
print("\n".join(names))
expected = {f"{top}/{name}" for name in ("bin/", "bin/digitsum.exe", "README.txt", "LICENSE.txt")}
if set(names) != expected:
    sys.exit(f"{path} holds {sorted(names)}, expected {sorted(expected)}")
archive = zipfile.ZipFile(path)
for name in names:
    if name.endswith(".txt"):
        text = archive.read(name)
        # Plain text for Windows: every line ends in CR LF.
        if not text.count(b"\n") == text.count(b"\r\n") > 0:
            sys.exit(f"{name}: not every line ends in CR LF")
PY
ls -l "${zip%.zip}.exe"
echo "Windows packages: the ZIP holds its files under ${zip##*/}; the installer is there"
