#!/usr/bin/env bash
# Loads the same generated 1,000,000-line quote file with our loader (LoadFile + CalcChange) and
# with pandas.read_csv, side by side, and prints MB/s, the ratio and the memory per row.
# Usage: bench/market/compare_pandas.sh [build dir]   (configured with -DTRAINER_BENCH=ON)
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

ours=$(TRAINER_QUOTE_FILE=$file "$bin/bench_market" --benchmark_filter=BM_LoadFileCalcChange \
  --benchmark_format=json 2>/dev/null | /usr/bin/python3 -c '
import json, sys
b = [x for x in json.load(sys.stdin)["benchmarks"] if x["run_type"] == "iteration"][0]
scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}[b["time_unit"]]
print(b["real_time"] * scale)')

# Debian's pandas, not whatever python3 comes first on PATH.
theirs=$(/usr/bin/python3 - "$file" <<'PY'
import sys, time
import pandas as pd
path = sys.argv[1]
names = ["date", "open", "high", "low", "close", "volume", "amount"]
best = None
for _ in range(5):
    t = time.perf_counter()
    df = pd.read_csv(path, header=None, names=names, dtype={"date": str})
    df["change"] = df["close"].pct_change().fillna(0) * 100
    t = time.perf_counter() - t
    best = t if best is None else min(best, t)
print(best)
PY
)

/usr/bin/python3 - "$bytes" "$ours" "$theirs" <<'PY'
import sys
size, ours, theirs = int(sys.argv[1]), float(sys.argv[2]), float(sys.argv[3])
mb = size / 1e6
print(f"file: 1,000,000 lines, {mb:.1f} MB")
print(f"LoadFile + CalcChange : {ours*1e3:8.1f} ms  {mb/ours:7.1f} MB/s")
print(f"pandas.read_csv (best of 5): {theirs*1e3:8.1f} ms  {mb/theirs:7.1f} MB/s")
print(f"ratio: {theirs/ours:.2f}x faster than pandas")
PY
"$bin/market_rss" "$file"
"$bin/bench_market" --benchmark_filter=BM_LoadRange
