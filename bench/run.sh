#!/usr/bin/env bash
# Measures the three programs against two baselines each: for the small roster the cost of
# starting a process (an empty program) and the least work a durable output needs (read the
# inputs, write a hidden file, flush it, rename it, flush the folder); for the large roster
# `cat` copying it into a file and that durable program. Generates its own rosters (43 and
# 1,000,000 drivers) and prints a table of medians. Not a test: it asserts nothing.
#   bench/run.sh [RUNS] [OTHER_SOURCE_TREE]
# With another source tree (an earlier commit checked out elsewhere), its programs are built
# and measured in the same run, each row beside the same row of this tree.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-7}
other=${2:-}
jobs=${BENCH_JOBS:-2}
build=build-bench
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DROSTERPREP_TESTS=OFF -DROSTERPREP_BENCH=ON >/dev/null
cmake --build "$build" -j"$jobs" >/dev/null
bin=$PWD/$build
trees=(now)
declare -A programs=([now]=$bin)
if [ -n "$other" ]; then
  other=$(cd "$other" && pwd)
  cmake -S "$other" -B "$other/$build" -DCMAKE_BUILD_TYPE=Release -DROSTERPREP_TESTS=OFF >/dev/null
  cmake --build "$other/$build" -j"$jobs" >/dev/null
  trees=(before now)
  programs[before]=$other/$build
fi
data=$PWD/scratch/bench
mkdir -p "$data/small" "$data/large"
[ -f "$data/small/DRIVERS3.TXT" ] || "$bin/bench/make_bench_files" "$data/small" 43
[ -f "$data/large/DRIVERS3.TXT" ] || "$bin/bench/make_bench_files" "$data/large" 1000000
printf 'Y\n25\nY\n500\n' >"$data/evener-answers.txt"

calc() { awk "BEGIN { printf \"%.6f\", $1 }"; }
measure() { "$bin/bench/measure" "$runs" "$@"; }
row() {  # label seconds rss-kib [notes]
  printf '%-42s %10.2f ms %7.0f KiB  %s\n' "$1" "$(calc "$2 * 1000")" "$3" "${4:-}"
}

echo "machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), runs: $runs"
echo
for size in small large; do
  dir=$data/$size
  bytes=$(stat -c %s "$dir/DRIVERS3.TXT")
  mb=$(calc "$bytes / 1000000")
  echo "roster: $size ($(grep -c '^DINFO' "$dir/DRIVERS3.TXT") drivers, $(printf '%.1f' "$mb") MB)"
  speed() { printf '%5.0f MB/s' "$(calc "$mb / $1")"; }
  if [ "$size" = small ]; then
    read -r empty r < <(measure "$dir" /dev/null /dev/null "$bin/bench/empty_program")
    row "empty program" "$empty" "$r"
  else
    read -r cat r < <(measure "$dir" "$dir/DRIVERS3.TXT" "$dir/cat-copy.txt" /bin/cat)
    row "cat roster > file" "$cat" "$r" "$(speed "$cat")"
  fi
  read -r durable r < <(measure "$dir" /dev/null /dev/null "$bin/bench/durable_program" \
    DRIVERS2.TXT DRIVERS3.TXT TUNEPICK.TXT)
  row "durable program (read, write, fsync, rename)" "$durable" "$r" "$(speed "$durable")"
  notes() {  # seconds: how far from each baseline
    if [ "$size" = small ]; then
      printf '%5.2f x empty  %5.2f x durable' "$(calc "$1 / $empty")" "$(calc "$1 / $durable")"
    else
      printf '%5.3f x cat speed  %5.2f x durable  %s' "$(calc "$cat / $1")" \
        "$(calc "$1 / $durable")" "$(speed "$1")"
    fi
  }
  for case in adjuster evener tunepick; do
    for tree in "${trees[@]}"; do
      p=${programs[$tree]}
      label_tree=""
      [ ${#trees[@]} -gt 1 ] && label_tree=" [$tree]"
      case $case in
        adjuster)
          label="adjuster" in=/dev/null cmd=$p/adjuster/adjuster ;;
        evener)
          label="evener (Y, 25, Y, 500)" in=$data/evener-answers.txt cmd=$p/evener/evener ;;
        tunepick)
          label="TUNEPICK (answers for every car)" in=$dir/answers.txt cmd=$p/tunepick/TUNEPICK ;;
      esac
      read -r t r < <(measure "$dir" "$in" /dev/null "$cmd")
      row "$label$label_tree" "$t" "$r" "$(notes "$t")"
    done
  done
  echo
done
