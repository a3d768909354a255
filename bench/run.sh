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
row() {  # label seconds rss-kib [notes]
  printf '%-42s %10.2f ms %7.0f KiB%s\n' "$1" "$(calc "$2 * 1000")" "$3" "${4:+  $4}"
}

echo "machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //')," \
  "runs: $((runs * 5)) small, $runs large, every command of a roster in turn"
echo
for size in small large; do
  dir=$data/$size
  bytes=$(stat -c %s "$dir/DRIVERS3.TXT")
  mb=$(calc "$bytes / 1000000")
  echo "roster: $size ($(grep -c '^DINFO' "$dir/DRIVERS3.TXT") drivers, $(printf '%.1f' "$mb") MB)"
  speed() { printf '%5.0f MB/s' "$(calc "$mb / $1")"; }
  # The commands of this roster, measured in turn by one measure: baselines first.
  labels=() specs=()
  add() {  # label stdin command...
    labels+=("$1")
    local in=$2
    shift 2
    specs+=(-- "$dir" "$in" /dev/null "$@")
  }
  if [ "$size" = small ]; then
    add "empty program" /dev/null "$bin/bench/empty_program"
    n=$((runs * 5))
  else
    labels+=("cat roster > file")
    specs+=(-- "$dir" "$dir/DRIVERS3.TXT" "$dir/cat-copy.txt" /bin/cat)
    n=$runs
  fi
  add "durable program (read, write, fsync, rename)" /dev/null "$bin/bench/durable_program" \
    DRIVERS2.TXT DRIVERS3.TXT TUNEPICK.TXT
  for case in adjuster evener tunepick; do
    for tree in "${trees[@]}"; do
      p=${programs[$tree]}
      suffix=""
      [ ${#trees[@]} -gt 1 ] && suffix=" [$tree]"
      case $case in
        adjuster) add "adjuster$suffix" /dev/null "$p/adjuster/adjuster" ;;
        evener) add "evener (Y, 25, Y, 500)$suffix" "$data/evener-answers.txt" "$p/evener/evener" ;;
        tunepick) add "TUNEPICK (answers for every car)$suffix" "$dir/answers.txt" \
          "$p/tunepick/TUNEPICK" ;;
      esac
    done
  done
  mapfile -t results < <("$bin/bench/measure" "$n" "${specs[@]:1}")
  read -r base r <<<"${results[0]}"
  read -r durable r2 <<<"${results[1]}"
  if [ "$size" = small ]; then
    row "${labels[0]}" "$base" "$r"
  else
    row "${labels[0]}" "$base" "$r" "$(speed "$base")"
  fi
  row "${labels[1]}" "$durable" "$r2" "$(speed "$durable")"
  for ((i = 2; i < ${#labels[@]}; ++i)); do
    read -r t r <<<"${results[$i]}"
    if [ "$size" = small ]; then
      notes=$(printf '%5.2f x empty  %5.2f x durable' "$(calc "$t / $base")" "$(calc "$t / $durable")")
    else
      notes=$(printf '%5.3f x cat speed  %5.2f x durable  %s' "$(calc "$base / $t")" \
        "$(calc "$t / $durable")" "$(speed "$t")")
    fi
    row "${labels[$i]}" "$t" "$r" "$notes"
  done
  echo
done
