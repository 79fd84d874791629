#!/usr/bin/env bash
# The README's examples, pasted into bash as a reader would: the set-up lines
# of "Trying it without a modem" (fake modem with --link), every example line
# of Usage ("    quorvex /port=3 ..."), then the clean-up line. Each example
# must end with status 0 and do what it says. Two changes to the pasted
# text, so runs never meet: /tmp/ becomes a private folder, and the current
# folder is that folder with "build" linked to the build tree. An `on-sms`
# of ours on PATH records what the run reaction hands it.
#   readme_examples.sh README BUILD_DIR
set -u
readme=$1 build=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/quorvex-readme.XXXXXX")
cleanup() {
  local pid
  pid=$(cat "$work/modem.pid" 2>/dev/null) && kill "$pid" 2>/dev/null
  if [ -n "${keep:-}" ]; then echo "kept $work" >&2; else rm -rf "$work"; fi
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; keep=1; exit 1; }

ln -s "$(cd "$build" && pwd)" "$work/build"
mkdir "$work/bin" "$work/out"
cat > "$work/bin/on-sms" <<STUB
#!/bin/sh
printf '%s|' "\$@" >> "$work/on-sms.log"
echo >> "$work/on-sms.log"
STUB
chmod +x "$work/bin/on-sms"

private() { local line=$1; printf '%s\n' "${line//\/tmp\//$work/}"; }

# The code lines (4 blanks in) of the section "Trying it without a modem".
mapfile -t trying < <(sed -n '/^## Trying it without a modem/,/^## /p' "$readme" | sed -n 's/^    //p')
mapfile -t examples < <(sed -n 's/^    \(quorvex \/port=3 .*\)$/\1/p' "$readme")
[ ${#trying[@]} -ge 2 ] || fail "no set-up and clean-up lines found in the README"
[ ${#examples[@]} -ge 6 ] || fail "only ${#examples[@]} example lines found in the README"
cleanup_line=${trying[-1]}
unset 'trying[-1]'

link=$(printf '%s\n' "${trying[@]}" | sed -n 's/.*--link \([^ ]*\).*/\1/p' | head -1)
[ -n "$link" ] || fail "the set-up does not start the fake modem with --link"
link=$(private "$link")

{
  echo 'export PATH="'"$work/bin"':$PATH"'
  echo 'cd "'"$work"'"'
  for line in "${trying[@]}"; do private "$line"; done
  echo 'echo $! > "'"$work/modem.pid"'"'
  echo 'for i in $(seq 50); do [ -L "'"$link"'" ] && break; sleep 0.1; done'
  i=0
  for line in "${examples[@]}"; do
    i=$((i + 1))
    printf '%s\n' "$line" > "$work/out/$i.cmd"
    echo '{'
    private "$line"
    echo '} > "'"$work/out/$i.txt"'" 2>&1; echo $? > "'"$work/out/$i.status"'"'
  done
  echo 'cp -r "$QUORVEX_HOME" "'"$work/data"'"'  # what the examples left, before the clean-up
  private "$cleanup_line"
  echo 'echo $? > "'"$work/out/cleanup.status"'"'
  echo 'wait'
} > "$work/pasted.sh"

bash "$work/pasted.sh" < /dev/null > "$work/pasted.log" 2>&1 || true

for ((n = 1; n <= ${#examples[@]}; n++)); do
  status=$(cat "$work/out/$n.status" 2>/dev/null || echo none)
  [ "$status" = 0 ] || fail "status $status: $(cat "$work/out/$n.cmd")
$(cat "$work/out/$n.txt" 2>/dev/null)
$(cat "$work/pasted.log")"
done
[ "$(cat "$work/out/cleanup.status" 2>/dev/null)" = 0 ] || fail "the clean-up line failed: $(cat "$work/pasted.log")"
[ -e "$link" ] && fail "the fake modem's link outlived it"

# What each example did, found by its words.
output_of() {
  local n
  for ((n = 1; n <= ${#examples[@]}; n++)); do
    [[ ${examples[n-1]} == *"$1"* ]] && { cat "$work/out/$n.txt"; return; }
  done
  fail "no example with $1"
}
output_of '/msg=AT+CSQ' | grep -q '^+CSQ: 21,99$' || fail "at /msg=AT+CSQ did not print the +CSQ line"
sent=$(output_of '/mobile=contacts.txt')
[[ $sent == *"OK => 91234567"* && $sent == *"OK => 99876543"* ]] || fail "send to the list file: $sent"
log=$(cat "$work"/data/logs/OutSMS_*.txt 2>/dev/null)
[[ $log == *'"Sent","91234567",'*'"Meeting at 10"'* && $log == *'"Sent","99876543",'* ]] ||
  fail "sendlog to both numbers with the whole text: $log"
[ "$(grep -c . "$work"/data/logs/SIMContacts_*.txt 2>/dev/null)" = 2 ] || fail "importsim: no file of 2 entries"
[[ $(output_of '/action=readall') == *"Read New SMS: Completed"* ]] || fail "readall"
[[ $(output_of '/action=exportphone') == *'Exporting => 1,"91234567",129,"Ann"'* ]] || fail "exportphone"

# The run reaction started detached: give it a moment.
for i in $(seq 50); do [ "$(wc -l < "$work/on-sms.log" 2>/dev/null)" = 3 ] && break; sleep 0.1; done
[ "$(sort -u "$work/on-sms.log")" = '31641600986|How are you?|2002-Aug-26 19:37:41|31624000000|' ] ||
  fail "on-sms got: $(cat "$work/on-sms.log" 2>/dev/null)"
echo "${#examples[@]} README examples ran as shown"
