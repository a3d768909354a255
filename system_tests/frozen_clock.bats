#!/usr/bin/env bats
# The adjuster and the evener on the bundled example (43 cars) with the clock frozen at
# 10:00:00 UTC, so that every chance draw of a run sees the same tick (655433) and the runs
# repeat. DRIVERS2.TXT and the screen log are compared byte for byte with fixtures, and the
# master roster and both settings files must come out untouched, with no file left behind.
# The fixtures were generated once from the programs and checked against
# fixtures/recompute.py, a recomputation from the rules that shares no code with them, and by
# hand for cars 4 and 94 and the field averages (fixtures/README.md).
load helper

setup() {
  make_scratch
  install_programs
  need_tool ldd libc-bin
  # The frozen clock reaches the programs through the dynamic loader (LD_PRELOAD); a statically
  # linked program reads the real clock, and its runs cannot repeat.
  local program
  for program in adjuster evener; do
    ldd "$(program_path $program)" >/dev/null 2>&1 ||
      fail "$program is statically linked, so its clock cannot be frozen; build the programs" \
        "dynamically linked to run this test"
  done
  examples="$repository/examples"
  run="$scratch/run"
  mkdir "$run"
  cp "$examples/DRIVERS3.TXT" "$examples/TUNEPICK.TXT" "$examples/PITPREP2.TXT" "$run/"
}
teardown() { remove_scratch; }

# Runs program $2 in the example folder with the answers $3 (printf %b) at the frozen time and
# compares its output and log with the fixtures named $1.
frozen_run() {
  local name=$1 program=$2 answers=$3 code=0 expected="$fixtures/examples" file
  (cd "$run" && printf '%b' "$answers" |
    frozen_clock '2026-12-22 10:00:00' "$(program_path "$program")" \
      >"$scratch/$name.log" 2>"$scratch/$name.err") || code=$?
  [ "$code" -eq 0 ] || fail "exit code $code, expected 0"
  [ ! -s "$scratch/$name.err" ] || fail "standard error: $(head -c 300 "$scratch/$name.err")"
  cmp "$run/DRIVERS2.TXT" "$expected/$name.DRIVERS2.TXT" ||
    fail "DRIVERS2.TXT differs from fixtures/examples/$name.DRIVERS2.TXT"
  cmp -s "$scratch/$name.log" "$expected/$name.log" ||
    fail "the screen log differs (- expected, + shown):
$(diff -u "$expected/$name.log" "$scratch/$name.log" | head -n 40)"
  for file in DRIVERS3.TXT TUNEPICK.TXT PITPREP2.TXT; do
    cmp -s "$run/$file" "$examples/$file" || fail "$file was changed"
  done
  assert_equal "$(cd "$run" && ls -A | tr '\n' ' ')" \
    "DRIVERS2.TXT DRIVERS3.TXT PITPREP2.TXT TUNEPICK.TXT "
}

@test "adjuster on the example" { frozen_run adjuster adjuster ''; }
@test "evener on the example, evened at 25 percent with the aggression floor 500" {
  frozen_run evener-even evener 'Y\n25\nY\n500\n'
}
@test "evener on the example, neither evened nor raised" { frozen_run evener-plain evener 'N\n'; }
