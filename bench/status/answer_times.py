#!/usr/bin/env python3
"""The answer times in the logs that scrape.sh writes, per path: how many answers, their codes,
and the 50th, 90th and 99th percentiles and the largest of curl's time_total, in milliseconds.
Lines with code 000 (nothing listened yet: the program was starting) are counted apart and left
out of the times.

    answer_times.py LOG [LOG...]
"""

import math
import sys
from collections import Counter, defaultdict


def percentile(values, fraction):
    """Nearest rank: the smallest value with at least that fraction of the values at or below."""
    ordered = sorted(values)
    rank = max(1, math.ceil(fraction * len(ordered)))
    return ordered[rank - 1]


def main(paths):
    times = defaultdict(list)
    codes = defaultdict(Counter)
    runs = set()
    for path in paths:
        with open(path, encoding="utf-8") as log:
            for line in log:
                fields = line.split()
                if len(fields) < 3:
                    continue
                target, code, seconds = fields[0], fields[1], float(fields[2])
                codes[target][code] += 1
                if len(fields) > 3:
                    runs.add(fields[3])
                if code != "000":
                    times[target].append(seconds * 1000)
    print(f"{len(runs)} runs")
    print(f"{'path':<16} {'answers':>7} {'p50':>7} {'p90':>7} {'p99':>7} {'max':>7}  codes")
    for target in sorted(codes):
        values = times[target]
        figures = (
            [percentile(values, f) for f in (0.5, 0.9, 0.99)] + [max(values)]
            if values
            else [math.nan] * 4
        )
        counted = " ".join(f"{code}:{count}" for code, count in sorted(codes[target].items()))
        print(
            f"{target:<16} {len(values):>7} "
            + " ".join(f"{figure:>7.1f}" for figure in figures)
            + f"  {counted}"
        )


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    main(sys.argv[1:])
