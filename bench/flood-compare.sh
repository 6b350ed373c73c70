#!/usr/bin/env bash
# The flood of the real station process (bench_process) beside bench_link's
# in-process loop with a log file, alternately, ROUNDS times (default 3), with
# the machine's load before each pair. bench_link's loop spins and never
# sleeps; "sleeping/s" is the same in-process loop waiting for its events as
# the process does. Run from the repository after building
# build-release (Release): telebench, bench_link, bench_process.
#
#   bench/flood-compare.sh [ROUNDS] [BUILD_DIR]
#
# With TELEBENCH_STATION=PATH bench_process floods that station executable
# instead (for example an older build kept with its language files beside it).
set -euo pipefail
rounds="${1:-3}"
dir="${2:-build-release}"
fields() {  # items_per_second and the latency counters of one benchmark's JSON
  python3 -c '
import json, sys
b = json.load(sys.stdin)["benchmarks"][0]
print("%.0f %.1f %.1f %.1f %s" % (b.get("items_per_second", 0), b.get("S_p50_us", 0), b.get("S_p90_us", 0),
                                 b.get("S_p99_us", 0), b.get("error_message", "ok").replace(" ", "_")))'
}
printf '%-5s %-22s %10s %8s %8s %8s %10s %8s %8s %8s %6s %11s\n' round load link/s p50 p90 p99 process/s p50 p90 p99 ratio sleeping/s
for i in $(seq 1 "$rounds"); do
  load=$(uptime | sed 's/.*load average: //')
  read -r l lp50 lp90 lp99 lerr < <("$dir/bench_link" --benchmark_filter='BM_ReceiveLoopback/100000/1' --benchmark_format=json 2>/dev/null | fields)
  read -r p pp50 pp90 pp99 perr < <("$dir/bench_process" --benchmark_format=json 2>/dev/null | fields)
  read -r z _ _ _ zerr < <("$dir/bench_link" --benchmark_filter='BM_ReceiveLoopbackSleeping/100000/1' --benchmark_format=json 2>/dev/null | fields)
  ratio=$(python3 -c "print('%.2f' % ($p / $l if $l else 0))")
  printf '%-5s %-22s %10s %8s %8s %8s %10s %8s %8s %8s %6s %11s\n' "$i" "$load" "$l" "$lp50" "$lp90" "$lp99" "$p" "$pp50" "$pp90" "$pp99" "$ratio" "$z"
  [ "$lerr" = ok ] || echo "  bench_link: $lerr"
  [ "$perr" = ok ] || echo "  bench_process: $perr"
  [ "$zerr" = ok ] || echo "  bench_link (sleeping): $zerr"
done
