#!/usr/bin/env bash
# Loads the same generated 1,000,000-line quote file with our loader (LoadFile + CalcChange) and
# with pandas.read_csv, side by side: the median of the same number of single loads on each side
# (RUNS, default 7), MB/s, the ratio whichever way it falls, and the memory per row.
# Usage: [RUNS=n] bench/market/compare_pandas.sh [build dir]   (configured with -DTRAINER_BENCH=ON)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build-bench}
cmake --build "$build" --target bench_market market_rss gen_quotes >/dev/null
bin=$build/bench/market
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
file=$work/BIG.TXT
"$bin/gen_quotes" "$file" 1000000 >/dev/null
bytes=$(stat -c %s "$file")

# Both sides: the same number of single loads, each timed alone, and the median of them.
runs=${RUNS:-7}

ours=$(TRAINER_QUOTE_FILE=$file "$bin/bench_market" --benchmark_filter='^BM_LoadFileCalcChangeOnce/' \
  --benchmark_repetitions="$runs" --benchmark_format=json 2>/dev/null | /usr/bin/python3 -c '
import json, statistics, sys
runs = [x for x in json.load(sys.stdin)["benchmarks"] if x["run_type"] == "iteration"]
assert all(x["iterations"] == 1 for x in runs)
scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}[runs[0]["time_unit"]]
print(statistics.median(x["real_time"] * scale for x in runs), len(runs))')
read -r ours ours_runs <<<"$ours"

# Debian's pandas, not whatever python3 comes first on PATH.
theirs=$(/usr/bin/python3 - "$file" "$runs" <<'PY'
import statistics, sys, time
import pandas as pd
path, runs = sys.argv[1], int(sys.argv[2])
names = ["date", "open", "high", "low", "close", "volume", "amount"]
times = []
for _ in range(runs):
    t = time.perf_counter()
    df = pd.read_csv(path, header=None, names=names, dtype={"date": str})
    df["change"] = df["close"].pct_change().fillna(0) * 100
    times.append(time.perf_counter() - t)
print(statistics.median(times), len(times))
PY
)
read -r theirs theirs_runs <<<"$theirs"

/usr/bin/python3 - "$bytes" "$ours" "$ours_runs" "$theirs" "$theirs_runs" <<'PY'
import sys
size, ours, n_ours, theirs, n_theirs = int(sys.argv[1]), float(sys.argv[2]), int(sys.argv[3]), float(sys.argv[4]), int(sys.argv[5])
mb = size / 1e6
print(f"file: 1,000,000 lines, {mb:.1f} MB")
print(f"LoadFile + CalcChange, median of {n_ours}: {ours*1e3:8.1f} ms  {mb/ours:7.1f} MB/s")
print(f"pandas.read_csv,       median of {n_theirs}: {theirs*1e3:8.1f} ms  {mb/theirs:7.1f} MB/s")
if ours <= theirs:
    print(f"ratio: ours takes {ours/theirs:.2f}x the time of pandas ({theirs/ours:.2f}x faster)")
else:
    print(f"ratio: ours takes {ours/theirs:.2f}x the time of pandas ({ours/theirs:.2f}x slower)")
PY
"$bin/market_rss" "$file"
"$bin/bench_market" --benchmark_filter=BM_LoadRange
