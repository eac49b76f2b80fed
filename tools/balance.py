#!/usr/bin/env python3
"""The game's economy curve, measured: plays the game headless under each player
policy over several seeds (one process per run, several at once), and writes

    build/balance/<policy>-<seed>.csv   one row per traced moment (default: every 20 s of game time)
    docs/balance/*.png                  curves per policy (median and spread)
    docs/BALANCE.md                     the milestone table and the plots

The page and the plots are committed; the CSVs are not (regenerate them).

Run it by hand from the repository root after a change to the tuning:

    python3 tools/balance.py                      # 3 policies x 8 seeds, 10 h of game each
    python3 tools/balance.py --seeds 2 --hours 2  # a quick look

Policies are the built-in player's (`quarry --autoplay=idle|greedy|planner`): idle never
buys, greedy buys the cheapest upgrade it can, planner the best return per money. A
binary without `--autoplay` is played without a player (`--skip-tutorial`): every policy
then runs as idle, and the page says so.

Needs Python 3 and, for the plots, matplotlib (Debian: python3-matplotlib). Without
matplotlib the CSVs and the page are still written, without pictures.
"""
import argparse
import csv
import json
import os
import statistics
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
POLICIES = ["idle", "greedy", "planner"]

# Report keys that make the CSV columns. A key the binary does not report yet stays blank.
COLUMNS = [
    ("money", "money"), ("moneyEarned", "moneyEarned"), ("diamond", "diamond"),
    ("level", "level"), ("areasFinished", "areasFinished"), ("blocksFinished", "blocksFinished"),
    ("buildingsCompleted", "buildings"), ("roadsCompleted", "roads"), ("buildables", "buildables"),
    ("boothsUnlocked", "booths"), ("waterwaysOpen", "waterways"), ("shipPassages", "shipPassages"),
    ("waterwayIncome", "waterwayIncome"), ("museumIncome", "museumIncome"), ("upgradesBought", "upgrades"),
    ("transportTrucks", "trucks"), ("heapSoil", "heapSoil"), ("logErrors", "logErrors"),
]
RESEARCH_PREFIX = "research:"

# Milestones: name, test on one traced row (the first row where it holds is the moment).
MILESTONES = [
    ("first truck", lambda r: num(r, "trucks") >= 1),
    ("first building", lambda r: num(r, "buildings") >= 1),
    ("first level-up", lambda r: num(r, "level") >= 2),
    ("建筑11 / museum open", lambda r: num(r, "build2Completed") >= 1),
    ("first waterway open", lambda r: num(r, "waterways") >= 1),
    ("first ship income", lambda r: num(r, "waterwayIncome") > 0 or num(r, "shipPassages") > 0),
    ("map complete", lambda r: num(r, "buildables") > 0
     and num(r, "buildings") + num(r, "roads") >= num(r, "buildables")),
]


def num(row, key):
    v = row.get(key, "")
    try:
        return float(v)
    except (TypeError, ValueError):
        return float("nan")


def has_autoplay(binary):
    out = subprocess.run([binary, "--help"], capture_output=True, text=True).stdout
    return "--autoplay" in out


# The interface runs in real time (typed dialog lines, panel tweens, the player's
# pauses): at a high speed each of them would last game minutes. A headless frame
# is a sixtieth of a game second whatever the speed, so a run costs the same at 10
# as at 1000, and at 10 the player meets the interface at a player's pace.
SPEED = 10


def play(binary, policy, seed, seconds, autoplay, trace_every):
    """One run; returns its rows (dicts) and its last report."""
    with tempfile.TemporaryDirectory() as tmp:
        trace = os.path.join(tmp, "trace.jsonl")
        args = [binary, "--headless", "--save", ":memory:", "--speed", str(SPEED), "--seconds", str(seconds),
                "--seed", str(seed), "--trace", trace, "--trace-every", str(trace_every)]
        args += [f"--autoplay={policy}"] if autoplay else ["--skip-tutorial"]
        done = subprocess.run(args, capture_output=True, text=True)
        if done.returncode != 0:
            raise RuntimeError(f"{policy} seed {seed}: exit {done.returncode}\n{done.stderr[-2000:]}")
        rows = []
        with open(trace, encoding="utf-8") as f:
            for line in f:
                r = json.loads(line)
                row = {"t": round(r.get("gameSeconds", 0))}
                for key, col in COLUMNS:
                    row[col] = r.get(key, "")
                row["build2Completed"] = int(bool(r.get("build2Completed", False))) if "build2Completed" in r else ""
                for item, level in sorted((r.get("research") or {}).items()):
                    row[RESEARCH_PREFIX + item] = level
                rows.append(row)
    # Income per minute: money earned over the last five minutes (or since the start).
    start = 0
    for i, row in enumerate(rows):
        while rows[start]["t"] < row["t"] - 300:
            start += 1
        span = row["t"] - rows[start]["t"]
        earned = num(row, "moneyEarned") - num(rows[start], "moneyEarned")
        row["incomePerMin"] = round(60 * earned / span, 1) if span > 0 and earned == earned else 0
    return rows


def write_csv(path, rows):
    cols = ["t"] + [c for _, c in COLUMNS] + ["incomePerMin", "build2Completed"]
    research = sorted({k for r in rows for k in r if k.startswith(RESEARCH_PREFIX)})
    cols += research
    with open(path, "w", newline="", encoding="utf-8") as f:
        w = csv.DictWriter(f, fieldnames=cols, extrasaction="ignore")
        w.writeheader()
        for r in rows:
            w.writerow(r)


def milestone_times(rows):
    out = {}
    for name, test in MILESTONES:
        out[name] = next((r["t"] for r in rows if test(r)), None)
    return out


def fmt_time(s):
    if s is None:
        return "—"
    s = int(s)
    return f"{s // 3600}:{s % 3600 // 60:02d}:{s % 60:02d}"


def summary(values, runs):
    """Median and range of the runs that reached a milestone, and how many did."""
    got = sorted(v for v in values if v is not None)
    if not got:
        return f"not reached (0/{runs})"
    med = statistics.median(got)
    text = fmt_time(med)
    if len(got) > 1:
        text += f" ({fmt_time(got[0])}–{fmt_time(got[-1])})"
    if len(got) < runs:
        text += f", {len(got)}/{runs} runs"
    return text


def series(runs_rows, key):
    """Per traced time: the median, lowest and highest value of `key` over the runs."""
    length = min(len(r) for r in runs_rows)
    t, med, lo, hi = [], [], [], []
    for i in range(length):
        vals = [num(r[i], key) for r in runs_rows]
        vals = [v for v in vals if v == v]
        if not vals:
            continue
        t.append(runs_rows[0][i]["t"] / 3600)
        med.append(statistics.median(vals))
        lo.append(min(vals))
        hi.append(max(vals))
    return t, med, lo, hi


def plot(results, out_dir):
    try:
        import matplotlib
        matplotlib.use("Agg")
        import matplotlib.pyplot as plt
    except ImportError:
        print("balance: matplotlib is not installed (python3-matplotlib); no plots", file=sys.stderr)
        return []
    charts = [
        ("money.png", "Money held", "money"),
        ("income.png", "Income per minute (over 5 min)", "incomePerMin"),
        ("level.png", "Player level", "level"),
        ("buildings.png", "Buildings completed", "buildings"),
        ("areas.png", "Areas dug out", "areasFinished"),
        ("trucks.png", "Transport trucks", "trucks"),
        ("booths.png", "Museum booths unlocked", "booths"),
    ]
    made = []
    for name, title, key in charts:
        fig, ax = plt.subplots(figsize=(7, 3.6), dpi=100)
        drawn = False
        for policy, runs in results.items():
            t, med, lo, hi = series([rows for rows, _ in runs], key)
            if not t:
                continue
            line, = ax.plot(t, med, label=f"{policy} (median)")
            ax.fill_between(t, lo, hi, alpha=0.2, color=line.get_color())
            drawn = True
        if not drawn:
            plt.close(fig)
            continue
        ax.set_title(title + " — median, band: lowest to highest seed")
        ax.set_xlabel("game time (hours)")
        ax.grid(alpha=0.3)
        ax.legend(loc="best", fontsize=8)
        fig.tight_layout()
        fig.savefig(os.path.join(out_dir, name))
        plt.close(fig)
        made.append((name, title))
    return made


def write_page(path, results, plots, args, autoplay):
    lines = ["# Balance", "",
             "Written by `python3 tools/balance.py` (do not edit by hand); the reasons behind the",
             "tuning are in `content/README.md`.", "",
             f"Each policy played {args.seeds} seeds for {args.hours:g} h of game time from a new game "
             f"(headless, `--speed {SPEED}`, traced every {args.trace_every} s).",
             ""]
    if not autoplay:
        lines += ["**This binary has no built-in player (`--autoplay`)**: every run was a new game with the",
                  "tutorial skipped and nothing bought, so the three policies show the same idle game",
                  "(they differ only by seed).", ""]
    lines += ["## Milestones", "",
              "Game time (h:mm:ss), median over the seeds and in brackets the earliest and latest.", "",
              "| milestone | " + " | ".join(results) + " |",
              "|---|" + "---|" * len(results)]
    for name, _ in MILESTONES:
        cells = [summary([m[name] for _, m in runs], len(runs)) for runs in results.values()]
        lines.append(f"| {name} | " + " | ".join(cells) + " |")
    lines += ["", "## End of the runs", "", "| policy | money | earned | level | buildings | areas | errors |",
              "|---|---|---|---|---|---|---|"]
    for policy, runs in results.items():
        last = [rows[-1] for rows, _ in runs]

        def med(key):
            vals = [num(r, key) for r in last]
            vals = [v for v in vals if v == v]
            return f"{statistics.median(vals):,.0f}" if vals else "—"
        lines.append(f"| {policy} | {med('money')} | {med('moneyEarned')} | {med('level')} | "
                     f"{med('buildings')} + {med('roads')} roads of {med('buildables')} | {med('areasFinished')} | "
                     f"{med('logErrors')} |")
    if plots:
        lines += ["", "## Curves", ""]
        for name, title in plots:
            lines += [f"![{title}](balance/{name})", ""]
    lines += ["", "The per-run tables (one CSV per policy and seed, not committed) are written to",
              "`build/balance/` by the same command."]
    with open(path, "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")


def main():
    p = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    p.add_argument("--binary", default=os.path.join(ROOT, "build", "dev", "apps", "quarry", "quarry"))
    p.add_argument("--policies", default=",".join(POLICIES))
    p.add_argument("--seeds", type=int, default=8)
    p.add_argument("--hours", type=float, default=10)
    p.add_argument("--trace-every", type=int, default=20, dest="trace_every")
    p.add_argument("--jobs", type=int, default=4, help="runs at once (default 4)")
    p.add_argument("--out", default=os.path.join(ROOT, "docs"))
    p.add_argument("--csv", default=os.path.join(ROOT, "build", "balance"))
    args = p.parse_args()

    if not os.access(args.binary, os.X_OK):
        sys.exit(f"balance: no game binary at {args.binary} (build the dev preset, or give --binary)")
    autoplay = has_autoplay(args.binary)
    policies = [x for x in args.policies.split(",") if x]
    seconds = int(args.hours * 3600)
    out_dir = os.path.join(args.out, "balance")
    runs_dir = args.csv
    os.makedirs(runs_dir, exist_ok=True)
    os.makedirs(out_dir, exist_ok=True)

    jobs = [(policy, seed) for policy in policies for seed in range(1, args.seeds + 1)]
    with ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
        futures = {job: pool.submit(play, args.binary, job[0], job[1], seconds, autoplay, args.trace_every)
                   for job in jobs}
        results = {policy: [] for policy in policies}
        for (policy, seed), fut in futures.items():
            rows = fut.result()
            write_csv(os.path.join(runs_dir, f"{policy}-{seed}.csv"), rows)
            results[policy].append((rows, milestone_times(rows)))
            print(f"balance: {policy} seed {seed}: {len(rows)} rows", file=sys.stderr)

    plots = plot(results, out_dir)
    write_page(os.path.join(args.out, "BALANCE.md"), results, plots, args, autoplay)
    print(f"balance: wrote {os.path.join(args.out, 'BALANCE.md')}", file=sys.stderr)


if __name__ == "__main__":
    main()
