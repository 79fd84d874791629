#!/usr/bin/env bash
# cmake --install into a fresh prefix, as a packager or a user would run it.
#   check_install.sh files CMAKE BUILD_DIR  the three files are in place and
#                                           the installed program runs
#   check_install.sh man CMAKE BUILD_DIR    the installed man page renders
#                                           without one warning
# Exit 77 (skipped) only when no roff formatter is installed.
set -u
mode=$1 cmake=$2 build=$3
prefix=$(mktemp -d "${TMPDIR:-/tmp}/quorvex-install.XXXXXX")
trap 'rm -rf "$prefix"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

"$cmake" --install "$build" --prefix "$prefix" >"$prefix.log" 2>&1 || { cat "$prefix.log"; rm -f "$prefix.log"; fail "cmake --install"; }
rm -f "$prefix.log"
page=$prefix/share/man/man1/quorvex.1
example=$prefix/share/doc/quorvex/quorvex.ini.example
unit=$prefix/lib/systemd/system/quorvex@.service

case $mode in
files)
  [ -x "$prefix/bin/quorvex" ] || fail "bin/quorvex missing or not executable"
  [ -f "$page" ] || fail "share/man/man1/quorvex.1 missing"
  [ -f "$example" ] || fail "share/doc/quorvex/quorvex.ini.example missing"
  [ -f "$unit" ] || fail "lib/systemd/system/quorvex@.service missing"
  # The unit starts the installed program on the instance's device and
  # comes back after a failure.
  grep -qx "ExecStart=$prefix/bin/quorvex /port=/dev/%I /action=listen" "$unit" || fail "unit: $(grep ExecStart "$unit")"
  grep -qx "Restart=on-failure" "$unit" || fail "unit does not restart on failure"
  if command -v systemd-analyze >/dev/null; then
    # Loads the unit as systemd would; only its man page, not installed
    # system-wide here, may be missing.
    out=$(systemd-analyze verify "$unit" 2>&1 | grep -v "Command 'man quorvex(1)'") || true
    [ -z "$out" ] || fail "systemd-analyze: $out"
  fi
  # The installed program runs; its folder is writable here, so it is the data folder.
  out=$(env -u QUORVEX_HOME "$prefix/bin/quorvex" --version </dev/null) || fail "quorvex --version: status $?"
  [[ $out == *"Folder: $prefix/bin"* ]] || fail "quorvex --version printed: $out"
  # Every key the program knows is explained, and nothing in the example is live.
  for key in Port CountryCode Color CmdLineView COM3 IR Initialisation OutStatus InStatus; do
    grep -q "^; *$key" "$example" || fail "no comment explains $key"
  done
  live=$(grep -v '^[;#]' "$example" | grep -v '^\[' | grep -v '^$') && fail "uncommented lines: $live"
  echo "installed: bin/quorvex, share/man/man1/quorvex.1, share/doc/quorvex/quorvex.ini.example, lib/systemd/system/quorvex@.service"
  ;;
man)
  if command -v groff >/dev/null; then
    warnings=$(groff -ww -man -z "$page" 2>&1) || fail "groff failed: $warnings"
    [ -z "$warnings" ] || fail "groff warns: $warnings"
  elif ! command -v man >/dev/null; then
    echo "SKIPPED: neither groff nor man is installed (apt-get install groff-base)"
    exit 77
  fi
  if command -v man >/dev/null; then
    warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null) || fail "man -l failed: $warnings"
    [ -z "$warnings" ] || fail "man -l warns: $warnings"
  fi
  echo "man page renders without warnings"
  ;;
*) fail "unknown mode $mode" ;;
esac
