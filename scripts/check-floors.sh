#!/usr/bin/env bash
# Fails when a file of src/ includes a folder that is not on a lower floor than its own (src/floors.txt).
set -euo pipefail
cd "$(dirname "$0")/../src"
awk '
  # A path "a/ui/..." belongs to the folder "a/ui", any other "a/..." to "a".
  function unit(path,   parts, n) {
    n = split(path, parts, "/")
    if (n >= 3 && parts[2] == "ui") return parts[1] "/ui"
    return parts[1]
  }
  FNR == NR {
    if ($0 ~ /^#/ || NF == 0) next
    floor++
    for (i = 1; i <= NF; i++) level[$i] = floor
    next
  }
  FNR == 1 { self = unit(FILENAME); if (!(self in level)) { print FILENAME ": folder " self " has no floor in floors.txt"; bad = 1 } }
  /^[ \t]*#[ \t]*include[ \t]*"[^"]*\/[^"]*"/ {
    match($0, /"[^"]*"/); target = unit(substr($0, RSTART + 1, RLENGTH - 2))
    if (target == self || !(self in level)) next
    if (!(target in level)) { print FILENAME ":" FNR ": includes " target ", which has no floor"; bad = 1; next }
    if (level[target] >= level[self]) { print FILENAME ":" FNR ": " self " (floor " level[self] ") includes " target " (floor " level[target] ")"; bad = 1 }
  }
  END { exit bad }
' floors.txt $(find . -name '*.h' -o -name '*.cpp' | sed 's|^\./||' | sort)
