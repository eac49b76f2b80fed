#!/usr/bin/env python3
"""Builds the game and its benchmarks, measures them and rewrites the table in
docs/PERFORMANCE.md (between its "bench:begin" and "bench:end" markers).

    tools/bench_table.py            # build (dev preset), measure, rewrite the table
    tools/bench_table.py --print    # measure and print the table only
    tools/bench_table.py --pin      # pin the runs to one core

On a quiet machine --pin (taskset to the last core) keeps a second busy core
from blurring the figures; on a busy one it makes them worse, as the pinned
run cannot move away from the load. The long saves (one and four hours
of play, tutorial off) are made first with the game itself, at 30x: fast-forward
plays the same game as speed 1.
"""
import argparse
import datetime
import json
import os
import platform
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BUILD = os.path.join(ROOT, "build", "dev")
QUARRY = os.path.join(BUILD, "apps", "quarry", "quarry")
BENCH = os.path.join(BUILD, "bench", "quarry_bench")
DOC = os.path.join(ROOT, "docs", "PERFORMANCE.md")
BEGIN, END = "<!-- bench:begin -->", "<!-- bench:end -->"


def log(*parts):
    print(*parts, file=sys.stderr, flush=True)


def pinned(cmd, pin):
    if pin and shutil.which("taskset"):
        cpu = max(0, (os.cpu_count() or 1) - 1)
        return ["taskset", "-c", str(cpu)] + cmd
    return cmd


def run(cmd, env=None, check=True, quiet=True):
    full_env = dict(os.environ)
    full_env.update(env or {})
    out = subprocess.run(cmd, env=full_env, stdout=subprocess.PIPE,
                         stderr=subprocess.PIPE if quiet else None, text=True)
    if check and out.returncode != 0:
        raise SystemExit(f"failed ({out.returncode}): {' '.join(cmd)}\n{out.stderr or ''}")
    return out


def build():
    log("building (dev preset)...")
    run(["cmake", "--preset", "dev"], quiet=True)
    run(["cmake", "--build", "--preset", "dev", "-j4", "--target", "quarry", "quarry_bench"], quiet=False)


def make_save(folder, name, seconds, pin):
    path = os.path.join(folder, name)
    log(f"playing {seconds / 3600:g} h for the {name} save...")
    run(pinned([QUARRY, "--headless", "--fresh", "--skip-tutorial", "--save", path,
                "--seconds", str(seconds), "--speed", "30"], pin))
    return path


def copy_save(src, folder, name):
    dst = os.path.join(folder, name)
    for suffix in ("", "-wal", "-shm"):
        if os.path.exists(src + suffix):
            shutil.copyfile(src + suffix, dst + suffix)
    return dst


def benchmarks(pattern, env, pin):
    with tempfile.NamedTemporaryFile(suffix=".json", delete=False) as f:
        out = f.name
    try:
        # Three runs of each case; the table takes their median.
        run(pinned([BENCH, f"--benchmark_filter={pattern}", "--benchmark_format=json",
                    "--benchmark_repetitions=3", "--benchmark_report_aggregates_only=true",
                    f"--benchmark_out={out}"], pin), env=env)
        with open(out) as f:
            return {b["run_name"]: b for b in json.load(f)["benchmarks"]
                    if b.get("aggregate_name") == "median"}
    finally:
        os.unlink(out)


def median_ms(cmd, pin, runs=11):
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        run(pinned(cmd, pin))
        times.append((time.perf_counter() - start) * 1000)
    return statistics.median(times)


def window_frames(save, folder, pin):
    """p50 and p95 of the window's frame CPU time, 1280x720 offscreen, or None."""
    report = os.path.join(folder, "frames.json")
    env = {"SDL_VIDEODRIVER": "offscreen", "SDL_AUDIODRIVER": "dummy",
           # The game opens a window only where a display is named; the
           # offscreen driver needs none.
           "DISPLAY": os.environ.get("DISPLAY") or ":offscreen"}
    out = run(pinned([QUARRY, "--save", copy_save(save, folder, "window.db"), "--seconds", "20",
                      "--size", "1280x720", "--frames-report", report], pin), env=env, check=False)
    if out.returncode != 0 or not os.path.exists(report):
        log("window run failed:", out.stderr.strip()[-300:])
        return None
    with open(report) as f:
        r = json.load(f)
    return r["cpuMs"]["p50"], r["cpuMs"]["p95"], r["frames"]


def fmt_rate(v):
    return "–" if v is None else f"{v:,.0f}×"


def measure(pin):
    folder = tempfile.mkdtemp(prefix="quarry-perf-")
    try:
        save1h = make_save(folder, "1h.db", 3600, pin)
        save4h = make_save(folder, "4h.db", 14400, pin)
        log("headless benchmarks...")
        b = benchmarks("BM_Headless|BM_BootToMap|BM_Teardown|BM_FrameCommit", {"QUARRY_BENCH_SAVE": save4h},
                       pin)

        def rate(long, file, speed):
            for name, r in b.items():
                if name.startswith(f"BM_Headless/long:{long}/file:{file}/speed:{speed}/") and "error_occurred" not in r:
                    return r.get("game_s_per_wall_s")
            return None

        def per_second(prefix):
            for name, r in b.items():
                if name.startswith(prefix) and "error_occurred" not in r:
                    return r.get("items_per_second")
            return None

        def ms(prefix):
            for name, r in b.items():
                if name.startswith(prefix):
                    return r["real_time"] if r.get("time_unit") == "ms" else None
            return None

        log("process start-up...")
        load_ms = median_ms([QUARRY, "--help"], pin)
        process_ms = median_ms([QUARRY, "--headless", "--save", ":memory:", "--fresh", "--skip-tutorial",
                                "--seconds", "0.1"], pin)
        log("window frames (1 h save, 1280x720, offscreen)...")
        frames = window_frames(save1h, folder, pin)

        rows = []
        for label, long in (("fresh game", 0), ("4 h save", 1)):
            for store, file in ((":memory:", 0), ("file", 1)):
                rows.append((f"Headless, {label}, `{store}` save: game s per wall s, speed 1 / 30×",
                             "≥ 10,000×" if file == 0 else "as `:memory:`",
                             f"{fmt_rate(rate(long, file, 1))} / {fmt_rate(rate(long, file, 30))}"))
        boot = ms("BM_BootToMap")
        teardown = ms("BM_Teardown")
        rows.append(("Boot to the first frame with the map (in the process)", "≤ 150 ms",
                     "–" if boot is None else f"{boot:.0f} ms"))
        rows.append(("Process start (dynamic loading, `--help`) / whole headless run of 0.1 s game",
                     "", f"{load_ms:.0f} ms / {process_ms:.0f} ms"))
        rows.append(("Teardown of the booted world", "linear",
                     "–" if teardown is None else f"{teardown:.0f} ms"))
        normal = per_second("BM_FrameCommit/full:0/writes:64")
        full = per_second("BM_FrameCommit/full:1/writes:64")
        if normal is not None or full is not None:
            rows.append(("Store writes/s, 64 a frame, synchronous=NORMAL / FULL", "≥ 50,000/s durable",
                         f"{'–' if normal is None else f'{normal:,.0f}'} / {'–' if full is None else f'{full:,.0f}'}"))
        rows.append(("Window frame CPU p50 / p95 (1 h save, 1280×720, offscreen)", "p95 ≤ 2 ms",
                     "not measured (no window)" if frames is None
                     else f"{frames[0]:.2f} ms / {frames[1]:.2f} ms ({frames[2]} frames)"))
        return rows
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def table(rows, pin, load):
    when = datetime.date.today().isoformat()
    cpu = platform.processor() or platform.machine()
    lines = [f"Measured {when} on {cpu}, {os.cpu_count()} cores, load average {load:.1f} at the start"
             + (", each run pinned to one core" if pin and shutil.which("taskset") else "")
             + " (`tools/bench_table.py`; benchmarks: the median of three runs).", "",
             "| Figure | Goal | Measured |", "|---|---|---|"]
    lines += [f"| {a} | {b} | {c} |" for a, b, c in rows]
    return "\n".join(lines) + "\n"


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--print", action="store_true", help="print the table; leave the docs alone")
    parser.add_argument("--pin", action="store_true", help="pin the runs to one core (taskset)")
    parser.add_argument("--no-build", action="store_true", help="use the binaries as they are")
    args = parser.parse_args()
    pin = args.pin
    if not args.no_build:
        build()
    load = os.getloadavg()[0] if hasattr(os, "getloadavg") else 0.0
    text = table(measure(pin), pin, load)
    if args.print:
        print(text)
        return
    with open(DOC) as f:
        doc = f.read()
    if BEGIN not in doc or END not in doc:
        raise SystemExit(f"{DOC} has no {BEGIN} ... {END} markers")
    head, rest = doc.split(BEGIN, 1)
    _, tail = rest.split(END, 1)
    with open(DOC, "w") as f:
        f.write(head + BEGIN + "\n" + text + END + tail)
    log(f"rewrote the table in {os.path.relpath(DOC, ROOT)}")


if __name__ == "__main__":
    main()
