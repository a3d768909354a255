#!/usr/bin/env bash
# Holds every include of common/ and of the programs to the order of common's groups, which
# common/CMakeLists.txt states on its line "# Order: ...": a file may include headers of its
# own group and of the groups before it, never of one after it. Above every group stand the
# tests of common (common/tests/, common/testing/), and above them the programs, in the order
# tunepick, adjuster, evener. Names each file and include that breaks the order, and fails.
set -euo pipefail
cd "$(dirname "$0")/.."

read -ra groups <<<"$(sed -n 's/^# Order: //p' common/CMakeLists.txt)"
if [ ${#groups[@]} -eq 0 ]; then
  echo "error: common/CMakeLists.txt states no order of groups (a line \"# Order: ...\")" >&2
  exit 1
fi
declare -A rank group
next=0
for level in "${groups[@]}" tests tunepick adjuster evener; do rank[$level]=$((next++)); done
for level in "${groups[@]}"; do group[$level]=1; done

# The level a file of the tree stands at: a group of common, tests or a program; none for a
# file of common/ outside every group.
level_of_file() {
  local level
  case $1 in
    common/include/common/*/* | common/src/*/*)
      level=${1#common/include/common/}
      level=${level#common/src/}
      level=${level%%/*}
      if [ -n "${group[$level]:-}" ]; then echo "$level"; fi
      ;;
    common/tests/* | common/testing/*) echo tests ;;
    tunepick/* | adjuster/* | evener/*) echo "${1%%/*}" ;;
  esac
}

# The level of the header that `#include "$2"` in file $1 names: by its path
# ("common/<group>/", a private "<group>/" of common/src/, "common/testing/", a program's
# folder), else by the file of that name beside $1; "none" for a path in common/ that names no
# group, empty for a header of no level (the system's, or one of an include folder of the
# build's own, such as the system's folder of platform/).
level_of_include() {
  local first=${2%%/*} second=${2#*/}
  second=${second%%/*}
  if [ "$2" = "$first" ]; then first=""; fi
  if [ "$first" = common ]; then
    if [ "$second" = testing ]; then echo tests; elif [ -n "${group[$second]:-}" ]; then
      echo "$second"
    else echo none; fi
  elif [ "$first" = tunepick ] || [ "$first" = adjuster ] || [ "$first" = evener ]; then
    echo "$first"
  elif [ -n "$first" ] && [ -n "${group[$first]:-}" ]; then
    echo "$first"
  elif [ -f "$(dirname "$1")/$2" ]; then
    level_of_file "$(realpath -m --relative-to=. "$(dirname "$1")/$2")"
  fi
}

failed=0
while IFS= read -r -d '' file; do
  own=$(level_of_file "$file")
  if [ -z "$own" ]; then
    echo "$file: stands in no group of common/ (common/CMakeLists.txt: ${groups[*]})" >&2
    failed=1
    continue
  fi
  while IFS= read -r header; do
    level=$(level_of_include "$file" "$header")
    if [ "$level" = none ]; then
      echo "$file: includes \"$header\", which names no group of common/" >&2
      failed=1
    elif [ -n "$level" ] && [ "${rank[$level]}" -gt "${rank[$own]}" ]; then
      echo "$file: includes \"$header\" of $level/, which stands above $own/" >&2
      failed=1
    fi
  done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*["<]\([^">]*\)[">].*/\1/p' "$file")
done < <(find common tunepick adjuster evener -type f \( -name '*.h' -o -name '*.cpp' \) -print0 |
  sort -z)

if [ "$failed" -ne 0 ]; then
  echo "error: an include runs against the order of the groups: ${groups[*]}" >&2
  exit 1
fi
echo "includes: every file stays within its own group and those before it (${groups[*]})"
