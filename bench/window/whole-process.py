#!/usr/bin/python3
"""Whole-process timings of the program against a bare Qt window of its shape.

Run on a display and a session bus of their own, for example:
  xvfb-run -a -s "-screen 0 1280x1024x24" dbus-run-session -- \
      bench/window/whole-process.py build/vantora build/bench/window/bare_window [RUNS]

Both programs are started the same way, one after the other, RUNS times (10
unless given), each with an empty support folder, against one private
speech-dispatcher (tests/speech/private-speechd.sh). A start is timed from
the moment the process is launched to the moment the first line appears in
speech-dispatcher's protocol log. Afterwards each process is left alone until
its peak resident memory (VmHWM) has not grown for three seconds, which for
the program means every sound is decoded and uploaded.
"""
import os
import statistics
import subprocess
import sys
import tempfile
import time

FIRST_LINE = b"Vantora. Main menu. Browse by region. 1 of 8."
HERE = os.path.dirname(os.path.abspath(__file__))
SPEECHD = os.path.join(HERE, "..", "..", "tests", "speech", "private-speechd.sh")


def peak_megabytes(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmHWM:"):
                return int(line.split()[1]) / 1024
    return 0.0


def settled_peak(pid, quiet=3.0, limit=30.0):
    started = time.monotonic()
    peak, since = peak_megabytes(pid), time.monotonic()
    while time.monotonic() - since < quiet and time.monotonic() - started < limit:
        time.sleep(0.1)
        now = peak_megabytes(pid)
        if now > peak:
            peak, since = now, time.monotonic()
    return peak


def one_start(path, environment, log):
    offset = os.path.getsize(log)
    started = time.monotonic()
    process = subprocess.Popen([path], env=environment, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        while True:
            with open(log, "rb") as protocol:
                protocol.seek(offset)
                if FIRST_LINE in protocol.read():
                    break
            if time.monotonic() - started > 60 or process.poll() is not None:
                raise RuntimeError(f"{path} said nothing")
            time.sleep(0.002)
        elapsed = time.monotonic() - started
        return elapsed, settled_peak(process.pid)
    finally:
        process.kill()
        process.wait()


def main():
    program, bare = (os.path.abspath(path) for path in sys.argv[1:3])
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 10
    with tempfile.TemporaryDirectory() as folder:
        subprocess.run([SPEECHD, "start", folder], check=True)
        try:
            environment = dict(os.environ, SPEECHD_ADDRESS=f"unix_socket:{folder}/speechd.sock", ALSOFT_DRIVERS="null")
            results = {"program": [], "bare window": []}
            for run in range(runs):
                order = [("program", program), ("bare window", bare)]
                for name, path in order if run % 2 == 0 else reversed(order):
                    with tempfile.TemporaryDirectory() as data:
                        results[name].append(one_start(path, dict(environment, XDG_DATA_HOME=data), f"{folder}/protocol.log"))
        finally:
            subprocess.run([SPEECHD, "stop", folder])
    for name, values in results.items():
        starts = sorted(seconds * 1000 for seconds, _ in values)
        peaks = [peak for _, peak in values]
        print(f"{name:12} start to first line: median {statistics.median(starts):.0f} ms "
              f"(min {starts[0]:.0f}, max {starts[-1]:.0f}); peak resident memory: max {max(peaks):.1f} MB")
    ratio = statistics.median(s for s, _ in results["program"]) / statistics.median(s for s, _ in results["bare window"])
    print(f"program / bare window (medians): {ratio:.2f}")


if __name__ == "__main__":
    main()
