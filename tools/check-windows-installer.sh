#!/usr/bin/env bash
# Runs the Windows installer under Wine, in a fresh Wine prefix, the way a
# user or a deployment script would, and fails on the first thing out of
# place. The user's PATH has a folder of its own.
#  1. A silent install (/S) puts the files in place and registers the
#     uninstaller, and leaves both PATHs alone; a silent uninstall leaves
#     nothing behind.
#  2. /S /PATH=user adds bin\ to the user's PATH only: `cmd /c digitsum`
#     finds the program, which prints 55 for 12 34; after the uninstall the
#     PATH is as it was and digitsum is not found.
#  3. The same with /S /PATH=all and the machine's PATH.
#  4. Again with a machine's PATH longer than the installer's own strings
#     (1024 characters) could hold: it gains bin\ and comes back intact.
#     (Wine 8 gives a process only the first 1020 or so characters of so
#     long a PATH, so here the program is not looked for by name.)
#  5. /PATH= with another word installs nothing and exits 2.
#  6. A script's uninstall that waits, `Uninstall.exe /S _?=FOLDER`: once it
#     returns (no waiting on its processes here) the files, the PATH entry
#     and the registry entries are gone and only Uninstall.exe is left in
#     the folder; `del` and `rmdir` then leave nothing.
#  7. In %TEMP%, the uninstalls leave only their ~nsuN.tmp folders, each
#     holding at most Un.exe, the copy of the uninstaller that ran; after a
#     restart (wineboot --restart) the folders are there still, empty.
# Usage: tools/check-windows-installer.sh INSTALLER.exe
set -euo pipefail
installer=$(realpath "$1")
# The version the installer's name carries, digitsum-VERSION-win32.exe.
version=$(basename "$installer" -win32.exe)
version=${version#digitsum-}
work=$(mktemp -d)
export WINEPREFIX=$work/prefix WINEDEBUG=-all
trap 'wineserver -k >/dev/null 2>&1 || true; rm -rf "$work"' EXIT

machine_key='HKLM\SYSTEM\CurrentControlSet\Control\Session Manager\Environment'
user_key='HKCU\Environment'
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\digitsum'
program_files=$WINEPREFIX/drive_c/Program\ Files
home=$program_files/digitsum
bin='C:\Program Files\digitsum\bin'

fail() {
  echo "check-windows-installer: $*" >&2
  exit 1
}

# Runs a Windows command and waits until every process it started is gone
# (the uninstaller finishes from a copy of itself).
run() {
  local status=0
  wine "$@" </dev/null || status=$?
  wineserver -w
  return "$status"
}

# get_path KEY: the Path value under KEY, or <none>.
get_path() {
  local out
  out=$(wine reg query "$1" /v Path 2>/dev/null | tr -d '\r') || { echo '<none>'; return; }
  sed -n 's/^ *Path *REG_[A-Z_]*SZ *//p' <<<"$out"
}

set_path() {
  wine reg add "$1" /v Path /t REG_EXPAND_SZ /d "$2" /f >/dev/null
}

expect_paths() {
  local machine user
  machine=$(get_path "$machine_key")
  user=$(get_path "$user_key")
  [ "$machine" = "$1" ] || fail "the machine's PATH is '$machine', expected '$1'"
  [ "$user" = "$2" ] || fail "the user's PATH is '$user', expected '$2'"
}

# The program as a Command Prompt finds it by name: prints $1, or "missing".
expect_cmd() {
  local out
  out=$(printf '12 34' | wine cmd /c digitsum 2>/dev/null | tr -d '\r') || out=missing
  wineserver -w
  case "$out" in
    55) out=55 ;;
    *"digitsum"* | "") out=missing ;;
  esac
  [ "$out" = "$1" ] || fail "cmd /c digitsum gave '$out', expected '$1'"
  echo "cmd /c digitsum: $out"
}

expect_installed() {
  local file
  for file in bin/digitsum.exe README.txt LICENSE.txt Uninstall.exe; do
    [ -f "$home/$file" ] || fail "$home/$file is missing"
  done
  wine reg query "$uninstall_key" /v DisplayVersion | tr -d '\r' | grep -qE "REG_SZ +${version//./\\.}\$" ||
    fail "the uninstall entry lacks DisplayVersion"
  wineserver -w
  (cd "$home" && find . | sort | sed 's/^/  installed: /')
}

expect_nothing_left() {
  [ ! -e "$home" ] || fail "left behind: $(cd "$program_files" && find digitsum)"
  if wine reg query "$uninstall_key" >/dev/null 2>&1; then
    fail "the uninstall entry $uninstall_key is still there"
  fi
  wineserver -w
  echo "uninstalled: no files, no folder, no registry key"
}

# expect_temp PATTERN: every file and folder under %TEMP% matches PATTERN
# (an extended regular expression), and there is at least one ~nsuN.tmp.
expect_temp() {
  local left
  left=$(cd "$temp" && find . -mindepth 1 | sed 's|^\./||' | LC_ALL=C sort)
  echo "$left" | sed -e 's|/|\\|g' -e 's/^/  %TEMP%\\/'
  grep -qE '^~nsu[0-9]+\.tmp$' <<<"$left" || fail "no ~nsuN.tmp folder in %TEMP%"
  if grep -vqE "^($1)\$" <<<"$left"; then
    fail "%TEMP% holds more: $(grep -vE "^($1)\$" <<<"$left" | tr '\n' ' ')"
  fi
}

uninstall() {
  run "$home/Uninstall.exe" /S
  expect_nothing_left
}

echo "== a fresh Wine prefix"
run wineboot --init >/dev/null 2>&1
temp=$(winepath -u "$(wine cmd /c echo %TEMP% 2>/dev/null | tr -d '\r')" 2>/dev/null)
wineserver -w
[ -d "$temp" ] || fail "no %TEMP% folder at $temp"
machine_path=$(get_path "$machine_key")
user_path='C:\Users\Tools\bin'
set_path "$user_key" "$user_path"
wineserver -w
expect_paths "$machine_path" "$user_path"
expect_cmd missing

echo "== $(basename "$installer") /S"
run "$installer" /S
expect_installed
expect_paths "$machine_path" "$user_path"
expect_cmd missing
uninstall

echo "== $(basename "$installer") /S /PATH=user"
run "$installer" /S /PATH=user
expect_installed
expect_paths "$machine_path" "$user_path;$bin"
expect_cmd 55
uninstall
expect_paths "$machine_path" "$user_path"
expect_cmd missing

echo "== a script's uninstall that waits: Uninstall.exe /S _?=FOLDER, then del and rmdir"
run "$installer" /S /PATH=user
expect_installed
# Run in place, with no copy of itself to finish the work: it is done when
# wine returns, so nothing waits on the Wine server here. _?= takes the
# rest of the command line unquoted, as a script writes it: so its words
# go to wine one by one, which joins them with spaces.
wine "$home/Uninstall.exe" /S '_?=C:\Program' 'Files\digitsum' </dev/null
left=$(cd "$home" && find . -mindepth 1)
[ "$left" = ./Uninstall.exe ] || fail "right after the uninstall the folder holds: $left"
expect_paths "$machine_path" "$user_path"
wine cmd /c del 'C:\Program Files\digitsum\Uninstall.exe' </dev/null
wine cmd /c rmdir 'C:\Program Files\digitsum' </dev/null
wineserver -w
expect_nothing_left

echo "== $(basename "$installer") /S /PATH=all"
run "$installer" /S /PATH=all
expect_installed
expect_paths "$machine_path;$bin" "$user_path"
expect_cmd 55
uninstall
expect_paths "$machine_path" "$user_path"
expect_cmd missing

echo "== $(basename "$installer") /S /PATH=all, with a long PATH"
long_path="$machine_path;$(printf 'C:\\Tools\\package number %03d\\bin;' $(seq 1 60))"
long_path=${long_path%;}
set_path "$machine_key" "$long_path"
wineserver -w
echo "the machine's PATH has ${#long_path} characters"
run "$installer" /S /PATH=all
expect_paths "$long_path;$bin" "$user_path"
uninstall
expect_paths "$long_path" "$user_path"

echo "== $(basename "$installer") /S /PATH=everyone"
status=0
run "$installer" /S /PATH=everyone || status=$?
[ "$status" -eq 2 ] || fail "the installer exited $status, expected 2"
expect_nothing_left
echo "== what the uninstalls left in %TEMP%"
expect_temp '~nsu[0-9]+\.tmp|~nsu[0-9]+\.tmp/Un\.exe'
echo "== the same after a restart"
run wineboot --restart >/dev/null 2>&1
expect_temp '~nsu[0-9]+\.tmp'
for folder in "$temp"/~nsu*.tmp; do
  [ -z "$(ls -A "$folder")" ] || fail "$folder is not empty after a restart"
done
echo "windows installer: all checks passed"
