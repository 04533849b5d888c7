#!/usr/bin/env python3
"""Paired runs of two commands as whole processes: A B A B ..., the ratio A/B taken pair by pair.

Pairing keeps a ratio meaningful while the machine's speed drifts during the measurement. Each
run is started with posix_spawn (no shell: write a pipe as sh -c '...'), with standard input
and both outputs on /dev/null, and reaped with wait4, which gives the operating system's own
accounting of the CPU time of the finished child and of the children it waited for. Wall time
is a monotonic clock read around the spawn and the reap. (Peak memory is measured elsewhere:
a child of this process starts out counting this process's own.)

Usage: paired.py [--runs N] [--warmup N] [--json FILE] -- A-COMMAND... --vs B-COMMAND...
Prints the median, minimum and maximum of each figure and of each pair's ratio.
"""
import argparse
import json
import os
import statistics
import sys
import time


def run_once(argv):
    null = os.open(os.devnull, os.O_RDWR)
    try:
        started = time.perf_counter()
        pid = os.posix_spawnp(argv[0], argv, os.environ,
                              file_actions=[(os.POSIX_SPAWN_DUP2, null, 0),
                                            (os.POSIX_SPAWN_DUP2, null, 1),
                                            (os.POSIX_SPAWN_DUP2, null, 2)])
        _, status, usage = os.wait4(pid, 0)
        wall = time.perf_counter() - started
    finally:
        os.close(null)
    return {
        "status": os.waitstatus_to_exitcode(status),
        "wall": wall,
        "cpu": usage.ru_utime + usage.ru_stime,
    }


def spread(values):
    return statistics.median(values), min(values), max(values)


def main():
    arguments = sys.argv[1:]
    if "--" not in arguments or "--vs" not in arguments[arguments.index("--"):]:
        sys.exit(__doc__)
    start = arguments.index("--")
    split = arguments.index("--vs", start)
    options = argparse.ArgumentParser(usage=__doc__)
    options.add_argument("--runs", type=int, default=200)
    options.add_argument("--warmup", type=int, default=10)
    options.add_argument("--json")
    parsed = options.parse_args(arguments[:start])
    a, b = arguments[start + 1:split], arguments[split + 1:]
    if not a or not b:
        sys.exit(__doc__)
    for _ in range(parsed.warmup):
        run_once(a)
        run_once(b)
    pairs = [(run_once(a), run_once(b)) for _ in range(parsed.runs)]

    rows = {}
    for key in ("wall", "cpu"):
        rows["A " + key] = spread([p[0][key] for p in pairs])
        rows["B " + key] = spread([p[1][key] for p in pairs])
        ratios = [p[0][key] / p[1][key] for p in pairs if p[1][key] > 0]
        if ratios:
            rows["A/B " + key] = spread(ratios)
    print("A = %s\nB = %s\n%d pairs; exit statuses A %s, B %s" % (
        " ".join(a), " ".join(b), len(pairs),
        sorted({p[0]["status"] for p in pairs}), sorted({p[1]["status"] for p in pairs})))
    print("%-12s %12s %12s %12s" % ("", "median", "min", "max"))
    for name, (median, low, high) in rows.items():
        print("%-12s %12.6g %12.6g %12.6g" % (name, median, low, high))
    if parsed.json:
        with open(parsed.json, "w") as out:
            json.dump({name: dict(zip(("median", "min", "max"), values))
                       for name, values in rows.items()}, out)


if __name__ == "__main__":
    main()
