#!/usr/bin/env python3
"""How often a waiting program wakes, side by side with another desktop game.

Each program is launched on an Xvfb of its own and left alone, as a player leaves a game
between two taps. Once it has settled, the script counts over MEASURE seconds, for each
program:

  * its wake-ups: the context switches (voluntary and involuntary) of all its threads, from
    /proc/PID/task/*/status; a thread that starts or ends meanwhile counts what it did while
    it was seen;
  * the CPU time it used (user and system, all threads, from /proc/PID/stat);
  * its threads at the end.

A program that sleeps until something happens wakes 0 times a second.

Usage: idle.py PROGRAM [OTHER-COMMAND] [SECONDS]
       (OTHER-COMMAND default: /usr/games/sgt-samegame, from Debian's sgt-puzzles;
        SECONDS default: 10)
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

SETTLE = 3.0     # seconds a program is left alone before it is measured
TIMEOUT = 10     # seconds Xvfb may take to start
TICKS = os.sysconf("SC_CLK_TCK")


def start_display(log):
    """An Xvfb of its own; it picks a free display number and writes it to a pipe."""
    read, write = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "800x800x24", "-nolisten", "tcp"],
                            pass_fds=(write,), stdout=log, stderr=log)
    os.close(write)
    number = b""
    deadline = time.monotonic() + TIMEOUT
    while not number.endswith(b"\n") and time.monotonic() < deadline:
        chunk = os.read(read, 16)
        if not chunk:
            break
        number += chunk
    os.close(read)
    if not number.strip():
        xvfb.kill()
        sys.exit("idle.py: Xvfb did not start")
    return xvfb, ":" + number.decode().strip()


def switches(pid):
    """Context switches of each thread of the process, by thread id."""
    counts = {}
    try:
        tasks = os.listdir(f"/proc/{pid}/task")
    except OSError:
        return counts
    for tid in tasks:
        total = 0
        try:
            with open(f"/proc/{pid}/task/{tid}/status") as status:
                for line in status:
                    if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
                        total += int(line.split()[1])
        except OSError:
            continue  # the thread ended meanwhile
        counts[tid] = total
    return counts


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICKS  # utime and stime


class Watch:
    """Counts a process's wake-ups, polled so that threads come and go without being lost."""

    def __init__(self, pid):
        self.pid = pid
        self.last = switches(pid)
        self.woke = 0
        self.cpu = cpu_seconds(pid)

    def poll(self):
        now = switches(self.pid)
        for tid, count in now.items():
            self.woke += count - self.last.get(tid, 0)
        self.last.update(now)

    def finish(self):
        self.poll()
        return self.woke, cpu_seconds(self.pid) - self.cpu, len(switches(self.pid))


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    program = os.path.abspath(sys.argv[1])
    other = sys.argv[2] if len(sys.argv) > 2 else "/usr/games/sgt-samegame"
    seconds = float(sys.argv[3]) if len(sys.argv) > 3 else 10.0
    for tool in ("Xvfb", other.split()[0]):
        if not shutil.which(tool):
            sys.exit(f"idle.py: {tool} is not installed (bash tools/deps.sh bench)")

    work = tempfile.mkdtemp(prefix="globbolino-idle.")
    log = open(os.path.join(work, "log"), "w")
    started = []
    try:
        runs = []
        for name, command in (("globbolino", [program]), (os.path.basename(other.split()[0]), other.split())):
            xvfb, display = start_display(log)
            started.append(xvfb)
            home = os.path.join(work, name)
            os.makedirs(home)
            env = dict(os.environ, DISPLAY=display, GLOBBOLINO_HOME=home, HOME=home)
            child = subprocess.Popen(command, env=env, stdout=log, stderr=log, stdin=subprocess.DEVNULL)
            started.append(child)
            runs.append((name, child))
        time.sleep(SETTLE)
        for name, child in runs:
            if child.poll() is not None:
                sys.exit(f"idle.py: {name} ended with {child.returncode} (log: {log.name})")
        # Both are measured over the same seconds.
        watches = [(name, Watch(child.pid)) for name, child in runs]
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            time.sleep(min(0.5, max(0.0, end - time.monotonic())))
            for _, watch in watches:
                watch.poll()
        print(f"idle for {seconds:g} s after {SETTLE:g} s to settle")
        print(f"{'program':<16} {'wake-ups/s':>11} {'CPU ms':>8} {'threads':>8}")
        for name, watch in watches:
            woke, cpu, threads = watch.finish()
            print(f"{name:<16} {woke / seconds:>11.1f} {cpu * 1000:>8.0f} {threads:>8}")
    finally:
        for process in reversed(started):
            process.terminate()
            try:
                process.wait(5)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
        log.close()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
