#!/usr/bin/env bash
# Instructions per driver record of each program, counted by callgrind (valgrind): a run on a
# roster of N drivers less a run on 43 drivers, over N - 43, each the median of three runs.
# Uses the programs bench/run.sh built; with another source tree, its build-bench programs
# too. Not a test.
#   bench/instructions.sh [DRIVERS] [OTHER_SOURCE_TREE]
set -euo pipefail
cd "$(dirname "$0")/.."
drivers=${1:-100000}
other=${2:-}
command -v valgrind >/dev/null || { echo "needs the Debian package valgrind" >&2; exit 1; }
bin=$PWD/build-bench
[ -x "$bin/bench/make_bench_files" ] || { echo "run bench/run.sh first" >&2; exit 1; }
data=$PWD/scratch/instructions
for size in 43 "$drivers"; do
  mkdir -p "$data/$size"
  [ -f "$data/$size/DRIVERS3.TXT" ] || "$bin/bench/make_bench_files" "$data/$size" "$size"
done
printf 'Y\n25\nY\n500\n' >"$data/evener-answers.txt"

count() {  # folder stdin program: instructions of a run, the median of three
  # The draws are seeded from the clock, so how many cars change (and are announced) differs
  # from run to run; the median of three keeps one unlucky run out of the figure.
  local out runs=()
  for _ in 1 2 3; do
    out=$(cd "$1" && valgrind --tool=callgrind --callgrind-out-file=/dev/null "$3" <"$2" \
      2>&1 >/dev/null | sed -n 's/.*Collected : //p')
    runs+=("${out:-0}")
  done
  printf '%s\n' "${runs[@]}" | sort -n | sed -n 2p
}
perRecord() {  # stdin-name program
  local small large in43 inN
  if [ "$1" = answers ]; then in43=$data/43/answers.txt inN=$data/$drivers/answers.txt
  elif [ "$1" = evener ]; then in43=$data/evener-answers.txt inN=$in43
  else in43=/dev/null inN=/dev/null; fi
  small=$(count "$data/43" "$in43" "$2")
  large=$(count "$data/$drivers" "$inN" "$2")
  awk "BEGIN { printf \"%.0f\", ($large - $small) / ($drivers - 43) }"
}

printf '%-34s' "instructions per record ($drivers)"
trees=("$bin")
[ -n "$other" ] && trees=("$(cd "$other" && pwd)/build-bench" "$bin")
for tree in "${trees[@]}"; do printf '%12s' "$([ "$tree" = "$bin" ] && echo now || echo before)"; done
echo
for case in adjuster evener tunepick; do
  case $case in
    adjuster) label=adjuster in=none prog=adjuster/adjuster ;;
    evener) label="evener (Y, 25, Y, 500)" in=evener prog=evener/evener ;;
    tunepick) label="TUNEPICK (answers for every car)" in=answers prog=tunepick/TUNEPICK ;;
  esac
  printf '%-34s' "$label"
  for tree in "${trees[@]}"; do printf '%12s' "$(perRecord "$in" "$tree/$prog")"; done
  echo
done
