#!/bin/bash
# Runs every benchmark (tests/bench_*) at each commune size, three runs each, and prints one
# table: what, size, the figure's minimum, median and maximum, the floor measured in the same
# runs (median), the ratio figure/floor (median of the runs' ratios) and the aim.
#   run-all.sh <build>/tests [bench_name ...]
#   run-all.sh --table <log>     the table of the runs a log holds
# BENCH_SIZES (default "5000 50000") and BENCH_RUNS (default 3) change the sizes and the runs.
# Every run's own output is kept in <build>/tests/bench-commune.log.
set -u

# The table of a log: every "@bench" line under the "== bench_x" line of its run.
table() {
    awk -F'\t' '/^== bench_/ { split($0, head, " "); bench = head[2] } $1 == "@bench" { print bench "\t" $0 }' "$1" |
    # bench, @bench, what, size, figure, floor, unit, aim
awk -F'\t' '
function sortn(a, n,   i, j, t) {
    for (i = 2; i <= n; i++) { t = a[i]; for (j = i - 1; j >= 1 && a[j] > t; j--) a[j + 1] = a[j]; a[j + 1] = t }
}
function median(a, n) { sortn(a, n); return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2 }
{
    key = $1 SUBSEP $3 SUBSEP $4
    if (!(key in count)) { order[++keys] = key; unit[key] = $7; aim[key] = $8 }
    n = ++count[key]
    fig[key, n] = $5; flo[key, n] = $6
    rat[key, n] = $6 > 0 ? $5 / $6 : -1
}
END {
    printf "%-20s %-52s %6s %10s %10s %10s %10s %7s %8s\n", "bench", "what", "size", "min", "median", "max", "floor", "ratio", "aim"
    for (k = 1; k <= keys; k++) {
        key = order[k]; split(key, part, SUBSEP); n = count[key]
        delete f; delete g; delete r
        for (i = 1; i <= n; i++) { f[i] = fig[key, i]; g[i] = flo[key, i]; r[i] = rat[key, i] }
        sortn(f, n)
        lo = f[1]; hi = f[n]; md = median(f, n); fl = median(g, n); ra = median(r, n)
        printf "%-20s %-52s %6d %10.1f %10.1f %10.1f %10s %7s %8s %s\n", part[1], part[2], part[3], lo, md, hi,
               (fl > 0 ? sprintf("%.1f", fl) : "-"), (ra >= 0 ? sprintf("%.2f", ra) : "-"),
               (aim[key] > 0 ? "< " aim[key] : "-"), unit[key]
    }
}'
}

if [ "${1:-}" = "--table" ]; then
    table "${2:?the log of the runs}"
    exit 0
fi
dir=${1:?the folder of the benchmark executables}
shift
sizes=${BENCH_SIZES:-5000 50000}
runs=${BENCH_RUNS:-3}
export QT_QPA_PLATFORM=offscreen
if [ $# -gt 0 ]; then
    benches=("$@")
else
    benches=()
    for exe in "$dir"/bench_*; do
        [ -x "$exe" ] && [ -f "$exe" ] && benches+=("$(basename "$exe")")
    done
fi
log="$dir/bench-commune.log"
: > "$log"
failed=0
for size in $sizes; do
    for bench in "${benches[@]}"; do
        for run in $(seq 1 "$runs"); do
            echo "== $bench --households $size (run $run of $runs)" | tee -a "$log" >&2
            start=$(date +%s)
            if ! out=$("$dir/$bench" --households "$size" 2>>"$log"); then
                echo "   $bench failed at $size households (run $run)" >&2
                failed=1
            fi
            printf '%s\n' "$out" >> "$log"
            echo "   $(( $(date +%s) - start )) s" >&2
        done
    done
done

table "$log"
exit $failed
