#!/usr/bin/env python3
"""MorvinUpdate's start-up: time from launch until its window has been shown, and peak memory.

Runs the built program offscreen several times; each run ends itself as soon as its shown
window has been processed (MORVIN_QUIT_WHEN_SHOWN), so the time is an upper bound that also
holds the quit. Prints the median of the runs.

    python3 bench/startup_update.py [path/to/MorvinUpdate] [runs]
"""
import os
import statistics
import subprocess
import sys
import tempfile
import time


def main():
    exe = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(__file__), "..", "build", "bin", "MorvinUpdate")
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 9
    times_ms, peaks_mb = [], []
    with tempfile.TemporaryDirectory() as runtime:
        os.chmod(runtime, 0o700)
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen", MORVIN_QUIT_WHEN_SHOWN="1",
                   XDG_RUNTIME_DIR=runtime)
        for _ in range(runs + 1):
            start = time.perf_counter()
            proc = subprocess.Popen([exe], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            _, status, usage = os.wait4(proc.pid, 0)
            elapsed = (time.perf_counter() - start) * 1000.0
            if status != 0:
                sys.exit(f"{exe} ended with status {status}")
            times_ms.append(elapsed)
            peaks_mb.append(usage.ru_maxrss / 1024.0)
    # The first run warms the page cache; it is not counted.
    times_ms, peaks_mb = times_ms[1:], peaks_mb[1:]
    print(f"runs: {runs}")
    print(f"start to shown window: median {statistics.median(times_ms):.0f} ms "
          f"(min {min(times_ms):.0f}, max {max(times_ms):.0f})")
    print(f"peak memory (max RSS): median {statistics.median(peaks_mb):.1f} MB "
          f"(max {max(peaks_mb):.1f})")


if __name__ == "__main__":
    main()
