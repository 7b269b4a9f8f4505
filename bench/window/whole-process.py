#!/usr/bin/python3
"""Whole-process timings of the program against a bare Qt window of its shape.

Run on a display and a session bus of their own, for example:
  xvfb-run -a -s "-screen 0 1280x1024x24" dbus-run-session -- \
      bench/window/whole-process.py build/vantora build/bench/window/bare_window [RUNS [IDLE_SECONDS]]

Both programs are started the same way, one after the other, RUNS times (10
unless given), each with an empty support folder, against one private
speech-dispatcher (tests/speech/private-speechd.sh). A start is timed from
the moment the process is launched to the moment the first line appears in
speech-dispatcher's protocol log. Afterwards each process is left alone until
its peak resident memory (VmHWM) has not grown for three seconds, which for
the program means every sound is decoded and uploaded; then every screen is
opened once by its keys (xdotool) and the peak is read again.

Then each command-line mode is run RUNS times, alternating with the bare
window, for its time and peak memory, and once more under the dynamic
loader's report to list the libraries it loads. Last, each program is left
running for IDLE_SECONDS (30 unless given; 0 skips it) after it settled, and
the processor time it used meanwhile is reported.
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


# Opens every screen once: each main-menu choice by its shortcut, a row or two
# into it, and back to the main menu.
WALK = [["ctrl+1"], ["Return"], ["Return"], ["Return"], ["ctrl+shift+m"],
        ["ctrl+2"], ["Return"], ["Return"], ["ctrl+shift+m"],
        ["ctrl+3"], ["Return"], ["Return"], ["ctrl+shift+m"], ["ctrl+shift+m"],
        ["ctrl+4"], ["Return"], ["Return"], ["ctrl+shift+m"],
        ["F6"], ["ctrl+shift+m"], ["ctrl+comma"], ["ctrl+shift+m"], ["F1"], ["ctrl+shift+m"]]
MODES = ["--dump-keys", "--dump-help", "--check-updates", "--selftest"]
# Libraries a mode is named as loading when any of these is among its libraries.
KINDS = {"FFmpeg": "libav", "OpenAL": "libopenal", "PulseAudio": "libpulse", "Qt widgets": "libQt6Widgets",
         "Qt GUI": "libQt6Gui", "X11": "libX11", "curl": "libcurl"}


def walk_screens(pid):
    found = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--pid", str(pid)],
                           capture_output=True, text=True, timeout=20).stdout.split()
    if found:
        subprocess.run(["xdotool", "windowactivate", "--sync", found[0]], capture_output=True, timeout=10)
        subprocess.run(["xdotool", "windowfocus", "--sync", found[0]], capture_output=True, timeout=10)
    for keys in WALK:
        subprocess.run(["xdotool", "key", *keys], capture_output=True, timeout=10)
        time.sleep(0.25)


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def one_start(path, environment, log, idle_seconds=0):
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
        settled = settled_peak(process.pid)
        if idle_seconds:
            before = cpu_seconds(process.pid)
            time.sleep(idle_seconds)
            return 100 * (cpu_seconds(process.pid) - before) / idle_seconds
        walk_screens(process.pid)
        return elapsed, settled, settled_peak(process.pid, quiet=2.0)
    finally:
        process.kill()
        process.wait()


def run_mode(command, environment):
    started = time.monotonic()
    process = subprocess.Popen(command, env=environment, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(process.pid, 0)
    process.returncode = os.waitstatus_to_exitcode(status)
    return (time.monotonic() - started) * 1000, usage.ru_maxrss / 1024, process.returncode


def loaded_libraries(command, environment):
    report = subprocess.run(command, env=dict(environment, LD_DEBUG="files"), stdout=subprocess.DEVNULL,
                            stderr=subprocess.PIPE, text=True, errors="replace", timeout=120).stderr
    names = set()
    for line in report.splitlines():
        if "file=" in line and ("needed by" in line or "dynamically loaded by" in line):
            names.add(line.split("file=", 1)[1].split()[0].split("/")[-1])
    return names


def report_modes(program, environment, runs):
    with tempfile.TemporaryDirectory() as data:
        environment = dict(environment, XDG_DATA_HOME=data)
        print(f"{'mode':16} {'median ms':>9} {'peak MB':>8} {'status':>6} {'libraries':>9}  kinds of library")
        for mode in MODES:
            results = [run_mode([program, mode], environment) for _ in range(runs)]
            libraries = loaded_libraries([program, mode], environment)
            kinds = ", ".join(kind for kind, prefix in KINDS.items() if any(n.startswith(prefix) for n in libraries))
            print(f"{mode:16} {statistics.median(r[0] for r in results):9.0f} {max(r[1] for r in results):8.1f} "
                  f"{results[-1][2]:6} {len(libraries):9}  {kinds or '-'}")


def summary(results):
    for name, values in results.items():
        starts = sorted(seconds * 1000 for seconds, _, _ in values)
        settled = [peak for _, peak, _ in values]
        walked = [peak for _, _, peak in values]
        yield (f"{name:12} start to first line: median {statistics.median(starts):.0f} ms "
               f"(min {starts[0]:.0f}, max {starts[-1]:.0f}); peak resident memory: settled median "
               f"{statistics.median(settled):.1f} MB, after every screen median {statistics.median(walked):.1f} MB "
               f"(max {max(walked):.1f})")
    def median_of(name, index):
        return statistics.median(value[index] for value in results[name])
    yield f"program / bare window (medians): start {median_of('program', 0) / median_of('bare window', 0):.2f}, " \
          f"peak after every screen {median_of('program', 2) / median_of('bare window', 2):.2f}"


# The libraries a window program has loaded once it said its first line.
def loaded_libraries_of_window(path, environment, log):
    with tempfile.TemporaryDirectory() as data:
        offset = os.path.getsize(log)
        process = subprocess.Popen([path], env=dict(environment, XDG_DATA_HOME=data), stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
        try:
            started = time.monotonic()
            while time.monotonic() - started < 60:
                with open(log, "rb") as protocol:
                    protocol.seek(offset)
                    if FIRST_LINE in protocol.read():
                        break
                time.sleep(0.002)
            with open(f"/proc/{process.pid}/maps") as maps:
                return len({line.split()[-1] for line in maps if ".so" in line.split()[-1]})
        finally:
            process.kill()
            process.wait()


def main():
    program, bare = (os.path.abspath(path) for path in sys.argv[1:3])
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 10
    idle_seconds = float(sys.argv[4]) if len(sys.argv) > 4 else 30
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
            for line in summary(results):
                print(line, flush=True)
            for name, path in [("program", program), ("bare window", bare)]:
                mapped = loaded_libraries_of_window(path, environment, f"{folder}/protocol.log")
                print(f"{name:12} shared libraries mapped at its first line: {mapped}", flush=True)
            report_modes(program, environment, runs)
            if idle_seconds:
                for name, path in [("program", program), ("bare window", bare)]:
                    with tempfile.TemporaryDirectory() as data:
                        used = one_start(path, dict(environment, XDG_DATA_HOME=data), f"{folder}/protocol.log",
                                         idle_seconds)
                    print(f"{name:12} processor while idle over {idle_seconds:.0f} s: {used:.2f} % of one core")
        finally:
            subprocess.run([SPEECHD, "stop", folder])



if __name__ == "__main__":
    main()
