#!/usr/bin/env bash
# Prints each pair of bench/pairs.txt as a ratio, ours / reference, beside its goal, from the
# files <program>.txt that the benchmark programs wrote into the given folder in their console
# format (their CSV drops rows whose counters differ from the first row's).
#
# A row reads "name time unit cpu-time unit iterations counters..."; the "<name>_median" row
# stands for a repeated benchmark, a single run for itself. Times compared are wall-clock.
set -euo pipefail
results="$1"
pairs="$(dirname "$0")/../bench/pairs.txt"
printf '%-18s %-38s %-42s %7s  %s\n' program ours reference ratio goal
grep -v '^#' "$pairs" | while read -r program ours reference goal; do
  [ -n "$program" ] || continue
  out="$results/$program.txt"
  [ -f "$out" ] || continue
  awk -v ours="$ours" -v ref="$reference" -v goal="$goal" -v program="$program" '
    function ns(value, unit) {
      return value * (unit == "s" ? 1e9 : unit == "ms" ? 1e6 : unit == "us" ? 1e3 : 1)
    }
    {
      name = $1; sub(/\/process_time/, "", name); sub(/\/real_time/, "", name)
      if ($2 !~ /^[0-9.e+-]+$/ || $3 !~ /^(ns|us|ms|s)$/) next
      if (name ~ /_median$/) { median[substr(name, 1, length(name) - 7)] = ns($2, $3); next }
      if (name ~ /_(mean|stddev|cv)$/) next
      single[name] = ns($2, $3)
    }
    END {
      a = (ours in median) ? median[ours] : single[ours]
      b = (ref in median) ? median[ref] : single[ref]
      if (a == "" || b == "" || b == 0) exit
      ratio = a / b
      verdict = goal == "-" ? "" : (ratio <= goal + 0 ? "  met" : "  MISSED")
      printf "%-18s %-38s %-42s %7.2f  %s%s\n", program, ours, ref, ratio, (goal == "-" ? "-" : "<= " goal), verdict
    }' "$out"
done
