#!/usr/bin/env bash
# Measures the three programs against the cost of starting a process and the speed of the
# disk: generates its own rosters (43 and 1,000,000 drivers) and prints a table of medians.
# Not a test: it asserts nothing.   bench/run.sh [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-7}
build=build-bench
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DROSTERPREP_TESTS=OFF -DROSTERPREP_BENCH=ON >/dev/null
cmake --build "$build" -j"$(nproc)" >/dev/null
bin=$PWD/$build
data=$PWD/scratch/bench
mkdir -p "$data/small" "$data/large"
[ -f "$data/small/DRIVERS3.TXT" ] || "$bin/bench/make_bench_files" "$data/small" 43
[ -f "$data/large/DRIVERS3.TXT" ] || "$bin/bench/make_bench_files" "$data/large" 1000000
printf 'Y\n25\nY\n500\n' >"$data/evener-answers.txt"

calc() { awk "BEGIN { printf \"%.6f\", $1 }"; }
measure() { "$bin/bench/measure" "$runs" "$@"; }
row() {  # label seconds rss-kib [mb/s]
  printf '%-34s %10.2f ms %9.0f KiB %s\n' "$1" "$(calc "$2 * 1000")" "$3" "${4:-}"
}

echo "machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), runs: $runs"
echo
for size in small large; do
  dir=$data/$size
  bytes=$(stat -c %s "$dir/DRIVERS3.TXT")
  mb=$(calc "$bytes / 1000000")
  echo "roster: $size ($(grep -c '^DINFO' "$dir/DRIVERS3.TXT") drivers, $(printf '%.1f' "$mb") MB)"
  if [ "$size" = small ]; then
    read -r t r < <(measure "$dir" /dev/null /dev/null "$bin/bench/empty_program")
    base=$t
    row "empty program" "$t" "$r"
  else
    read -r t r < <(measure "$dir" "$dir/DRIVERS3.TXT" "$dir/cat-copy.txt" /bin/cat)
    base=$t
    row "cat roster > file" "$t" "$r" "$(printf '%7.0f MB/s' "$(calc "$mb / $t")")"
  fi
  ratio() { printf '%5.2f x base' "$(calc "$1 / $base")"; }
  speed() { printf '%7.0f MB/s' "$(calc "$mb / $1")"; }
  read -r t r < <(measure "$dir" /dev/null /dev/null "$bin/adjuster/adjuster")
  row "adjuster" "$t" "$r" "$(ratio "$t")  $(speed "$t")"
  read -r t r < <(measure "$dir" "$data/evener-answers.txt" /dev/null "$bin/evener/evener")
  row "evener (Y, 25, Y, 500)" "$t" "$r" "$(ratio "$t")  $(speed "$t")"
  read -r t r < <(measure "$dir" "$dir/answers.txt" /dev/null "$bin/tunepick/TUNEPICK")
  row "TUNEPICK (answers for every car)" "$t" "$r" "$(ratio "$t")  $(speed "$t")"
  echo
done
