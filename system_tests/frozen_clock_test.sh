#!/usr/bin/env bash
# The adjuster and the evener on the bundled example (43 cars) with the clock frozen by
# faketime at 10:00:00 UTC, so that every chance draw of a run sees the same tick (655433) and
# the runs repeat. DRIVERS2.TXT and the screen log are compared byte for byte with fixtures,
# and the master roster and both settings files must come out untouched, with no file left
# behind. The fixtures were generated once from the programs and checked against
# fixtures/recompute.py, a recomputation from the rules that shares no code with them, and by
# hand for cars 4 and 94 and the field averages (fixtures/README.md).
# Usage: frozen_clock_test.sh TUNEPICK adjuster evener
. "$(dirname "$0")/lib.sh"

need_tool faketime faketime
need_tool ldd libc-bin
make_scratch
install_programs "$@"
# faketime reaches the clock through the dynamic loader (LD_PRELOAD); a statically linked
# program reads the real clock, and its runs cannot repeat.
for program in "$ADJUSTER" "$EVENER"; do
  if ! ldd "$program" >/dev/null 2>&1; then
    fail "$(basename "$program") is statically linked, so faketime cannot freeze its clock;" \
      "build the programs dynamically linked to run this test"
  fi
done
[ "$failures" -eq 0 ] || finish "frozen clock runs"
examples="$(dirname "$0")/../examples"
expected="$fixtures/examples"
run="$scratch/run"
mkdir "$run"
cp "$examples/DRIVERS3.TXT" "$examples/TUNEPICK.TXT" "$examples/PITPREP2.TXT" "$run/"

# Runs program $2 in the example folder with the answers $3 (printf %b) at the frozen time and
# compares its output and log with the fixtures named $1.
frozen_run() {
  local name=$1 program=$2 answers=$3 code
  rm -f "$run/DRIVERS2.TXT"
  (cd "$run" && printf '%b' "$answers" |
    TZ=UTC FAKETIME_DONT_FAKE_MONOTONIC=1 timeout 30 faketime -f '2026-12-22 10:00:00' \
      "$program" >"$scratch/$name.log" 2>"$scratch/$name.err")
  code=$?
  [ "$code" -eq 0 ] || fail "$name: exit code $code, expected 0"
  [ -s "$scratch/$name.err" ] && fail "$name: standard error: $(head -c 300 "$scratch/$name.err")"
  cmp "$run/DRIVERS2.TXT" "$expected/$name.DRIVERS2.TXT" ||
    fail "$name: DRIVERS2.TXT differs from fixtures/examples/$name.DRIVERS2.TXT"
  if ! cmp -s "$scratch/$name.log" "$expected/$name.log"; then
    fail "$name: the screen log differs (- expected, + shown):"
    diff -u "$expected/$name.log" "$scratch/$name.log" | head -n 40
  fi
  for file in DRIVERS3.TXT TUNEPICK.TXT PITPREP2.TXT; do
    cmp -s "$run/$file" "$examples/$file" || fail "$name: $file was changed"
  done
  [ "$(cd "$run" && ls -A | tr '\n' ' ')" = "DRIVERS2.TXT DRIVERS3.TXT PITPREP2.TXT TUNEPICK.TXT " ] ||
    fail "$name: the folder holds $(cd "$run" && ls -A | tr '\n' ' ')"
}

frozen_run adjuster "$ADJUSTER" ''
# Evened at 25 percent with the aggression floor 500; then neither evened nor raised.
frozen_run evener-even "$EVENER" 'Y\n25\nY\n500\n'
frozen_run evener-plain "$EVENER" 'N\n'

finish "frozen clock runs"
