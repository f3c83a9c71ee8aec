#!/usr/bin/env python3
"""Judges a soak run from the launcher's own diagnostics lines (KESTRUNE_DIAG_FILE).

The rule: the first quarter of the hide samples is warm-up (caches fill, wine maps its DLLs,
the icon cache reaches its cap). A counter grows when the median of the last quarter exceeds the
median of the second quarter by more than its tolerance. Medians, not single samples: a hide right
after a large list or a burst of icons moves one sample, not the middle of 500. The two quarters
are hundreds of cycles apart, so a leak of one object or a few hundred bytes per cycle shows.
Tolerance: none beyond 2 for counts of objects and arenas, 2 % for arena bytes, 5 % for the
working set (wine's heap and page-level noise). Counters that read 0 throughout (stubs under
wine) are reported as not counted.
"""
import argparse
import os
import statistics
import sys

COUNTERS = [
    # name, tolerance (fraction), minimum absolute tolerance
    ("working_set", 0.05, 0),
    ("private_bytes", 0.05, 0),
    ("arena_used", 0.02, 4096),
    ("arena_reserved", 0.02, 0),
    ("arena_blocks", 0.0, 2),
    ("arenas", 0.0, 2),
    ("icons_cached", 0.0, 2),
    ("gdi_held", 0.0, 2),
    ("gdi_objects", 0.0, 2),
    ("user_objects", 0.0, 2),
    ("handles", 0.0, 2),
]


def read_lines(path):
    rows = []
    if not os.path.exists(path):
        return rows
    with open(path, encoding="ascii", errors="replace") as f:
        for line in f:
            words = line.split()
            if not words or words[0] != "kestrune-diag":
                continue
            row = {}
            for w in words[1:]:
                k, _, v = w.partition("=")
                try:
                    row[k] = float(v) if "." in v else int(v)
                except ValueError:
                    row[k] = v
            rows.append(row)
    return rows


def read_numbers(path):
    if not os.path.exists(path):
        return []
    with open(path) as f:
        return [float(x) for x in f.read().split()]


def spread(values):
    if not values:
        return "none"
    return f"median {statistics.median(values):.0f} ms, worst {max(values):.0f} ms over {len(values)}"


def mb(v):
    return f"{v / 1048576:.1f} MB"


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("dir")
    ap.add_argument("--cycles", type=int, required=True)
    ap.add_argument("--problems", type=int, default=0)
    ap.add_argument("--alive", default="yes")
    ap.add_argument("--elapsed-ms", type=int, default=0)
    ap.add_argument("--exe")
    a = ap.parse_args()

    rows = read_lines(os.path.join(a.dir, "diag.txt"))
    start = [r for r in rows if r.get("event") == "start"]
    hides = [r for r in rows if r.get("event") == "hide"]
    failures = []
    print(f"soak: {a.cycles} cycles in {a.elapsed_ms / 1000:.0f} s "
          f"({a.elapsed_ms / max(a.cycles, 1):.0f} ms a cycle), {len(hides)} hide samples")
    if a.exe and os.path.exists(a.exe):
        print(f"kestrune.exe: {os.path.getsize(a.exe)} bytes")
    if not start or len(hides) < 8:
        print("FAIL: too few samples")
        return 1
    # The start-up show is hidden once before the cycles.
    if len(hides) < a.cycles + 1:
        failures.append(f"{a.cycles + 1 - len(hides)} hides missing")

    n = len(hides)
    q2 = hides[n // 4: n // 2]
    q4 = hides[3 * n // 4:]
    print(f"rule: median of the last quarter ({len(q4)} samples) against the second quarter "
          f"({len(q2)}); the first quarter is warm-up")
    print(f"{'counter':16} {'start':>12} {'warmed up':>12} {'end median':>12} {'last':>12} {'peak':>12}  verdict")
    for name, frac, floor in COUNTERS:
        series = [r.get(name, 0) for r in hides]
        first = start[0].get(name, 0)
        if not any(series) and not first:
            print(f"{name:16} {'0 (not counted here)':>12}")
            continue
        m2 = statistics.median(r.get(name, 0) for r in q2)
        m4 = statistics.median(r.get(name, 0) for r in q4)
        allowed = max(m2 * frac, floor)
        grew = m4 > m2 + allowed
        verdict = f"GROWS (+{m4 - m2:.0f}, allowed {allowed:.0f})" if grew else "flat"
        if grew:
            failures.append(f"{name} grows")
        print(f"{name:16} {first:>12} {m2:>12.0f} {m4:>12.0f} {series[-1]:>12} {max(series):>12}  {verdict}")
    last = hides[-1]
    print(f"arena totals at the end: {last['arena_used']} bytes in use, peak {last['arena_peak']}, "
          f"{last['arena_reserved']} reserved in {last['arena_blocks']} blocks, {last['arenas']} live arenas")
    print(f"GDI objects the launcher made {last['gdi_made']}, deleted {last['gdi_deleted']}, holds {last['gdi_held']}")
    print(f"working set: {mb(start[0]['working_set'])} after the first paint, "
          f"{mb(statistics.median(r['working_set'] for r in q2))} warmed up, {mb(last['working_set'])} at the end "
          f"(peak {mb(last['peak_working_set'])})")

    unpainted = [r for r in hides if r["shows"] != r["painted"]]
    if unpainted:
        failures.append(f"{len(unpainted)} hides came after a show that did not paint")
    print(f"shows {last['shows']}, painted {last['painted']}")

    inside = [r["hotkey_paint_ms"] for r in hides if r.get("hotkey_paint_ms", -1) >= 0]
    print(f"hotkey to painted window (launcher's clock): {spread(inside)}")
    print(f"hotkey to a mapped window (xdotool key to X map): {spread(read_numbers(os.path.join(a.dir, 'show_ms.txt')))}")
    starts = [r["start_paint_ms"] for r in start]
    for f in sorted(os.listdir(a.dir)):
        if f.startswith("restart-"):
            starts += [r["start_paint_ms"] for r in read_lines(os.path.join(a.dir, f)) if r.get("event") == "start"]
    print(f"process start to first paint (launcher's clock): {spread(starts)}")
    print(f"wine start to first paint (from outside, wine's own start included): "
          f"{spread(read_numbers(os.path.join(a.dir, 'restart_ms.txt')))}")

    if a.problems:
        failures.append(f"{a.problems} problems while driving (see run.log)")
    if a.alive != "yes":
        failures.append("the launcher was not alive at the end")
    if failures:
        print("soak: FAIL: " + "; ".join(failures))
        return 1
    print("soak: PASS")
    return 0


if __name__ == "__main__":
    sys.exit(main())
