#!/usr/bin/env python3
"""A tool's start-up: time from launch until its window has been shown, CPU time and memory.

Runs the built program offscreen several times and prints the median of the runs. Two ways:

- quick (default): each run ends itself as soon as its shown window has been processed
  (MORVIN_QUIT_WHEN_SHOWN), so the time is an upper bound that also holds the quit; CPU time
  and peak memory are those of the whole run.
- settled (--settle SECONDS): each run is left alone for that long after it started, so work
  that goes on in the background after the window shows (a folder being listed) is counted
  too; then its CPU time and its resident memory are read from /proc and it is ended.

The working folder is a fresh empty folder, or one holding --files N empty files (a downloads
folder), so that the cost of the start can be compared between the two.

    python3 bench/startup_update.py [--tool MorvinUpdate] [--runs 9] [--files 20000] [--settle 5]
"""
import argparse
import os
import signal
import statistics
import subprocess
import sys
import tempfile
import time


def proc_figures(pid):
    """CPU seconds (user + system), resident and peak resident MiB of a running process."""
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    ticks = os.sysconf("SC_CLK_TCK")
    cpu = (int(fields[11]) + int(fields[12])) / ticks
    rss = hwm = 0.0
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                rss = int(line.split()[1]) / 1024.0
            elif line.startswith("VmHWM:"):
                hwm = int(line.split()[1]) / 1024.0
    return cpu, rss, hwm


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser()
    parser.add_argument("--tool", default="MorvinUpdate")
    parser.add_argument("--exe", help="path of the program (default: build/bin/TOOL)")
    parser.add_argument("--runs", type=int, default=9)
    parser.add_argument("--files", type=int, default=0, help="files in the working folder")
    parser.add_argument("--settle", type=float, default=0.0,
                        help="seconds each run is left running before it is measured and ended")
    args = parser.parse_args()
    exe = os.path.abspath(args.exe or os.path.join(here, "..", "build", "bin", args.tool))

    times_ms, cpus, rss_now, peaks = [], [], [], []
    with tempfile.TemporaryDirectory() as runtime, tempfile.TemporaryDirectory() as work:
        os.chmod(runtime, 0o700)
        for i in range(args.files):
            open(os.path.join(work, f"download-{i:06d}.bin"), "w").close()
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen", XDG_RUNTIME_DIR=runtime)
        if args.settle <= 0:
            env["MORVIN_QUIT_WHEN_SHOWN"] = "1"
        for _ in range(args.runs + 1):
            start = time.perf_counter()
            proc = subprocess.Popen([exe], env=env, cwd=work, stdout=subprocess.DEVNULL,
                                    stderr=subprocess.DEVNULL)
            if args.settle > 0:
                time.sleep(args.settle)
                if proc.poll() is not None:
                    sys.exit(f"{exe} ended early with status {proc.returncode}")
                cpu, rss, hwm = proc_figures(proc.pid)
                proc.send_signal(signal.SIGTERM)
                proc.wait()
                times_ms.append(0.0)
                cpus.append(cpu)
                rss_now.append(rss)
                peaks.append(hwm)
                continue
            _, status, usage = os.wait4(proc.pid, 0)
            elapsed = (time.perf_counter() - start) * 1000.0
            if status != 0:
                sys.exit(f"{exe} ended with status {status}")
            times_ms.append(elapsed)
            cpus.append(usage.ru_utime + usage.ru_stime)
            peaks.append(usage.ru_maxrss / 1024.0)
    # The first run warms the page cache; it is not counted.
    times_ms, cpus, peaks = times_ms[1:], cpus[1:], peaks[1:]
    rss_now = rss_now[1:]
    print(f"{args.tool}, {args.files} files in the working folder, runs: {args.runs}")
    if args.settle <= 0:
        print(f"start to shown window: median {statistics.median(times_ms):.0f} ms "
              f"(min {min(times_ms):.0f}, max {max(times_ms):.0f})")
    else:
        print(f"left running {args.settle:g} s; resident memory then: median "
              f"{statistics.median(rss_now):.1f} MiB")
    print(f"CPU time (user + system): median {statistics.median(cpus):.2f} s (max {max(cpus):.2f})")
    print(f"peak memory (max RSS): median {statistics.median(peaks):.1f} MiB (max {max(peaks):.1f})")


if __name__ == "__main__":
    main()
