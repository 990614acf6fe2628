#!/usr/bin/env python3
"""Start-up time and memory of the real program, side by side with another desktop game.

Under one Xvfb the two programs are launched in turn, ROUNDS times each (alternating, so the
machine's load falls on both alike). For each launch: the time from the launch until the
program's window shows a stable picture (two dumps of the window in a row alike and not
blank), and the resident memory a moment later. Medians are printed.

Usage: startup.py PROGRAM [ROUNDS] [OTHER-COMMAND]
       (OTHER-COMMAND default: /usr/games/sgt-samegame, from Debian's sgt-puzzles)
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time


def wait_for_window(pid, deadline):
    while time.monotonic() < deadline:
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid)],
                               capture_output=True, text=True).stdout.split()
        if found:
            return found[-1]
        time.sleep(0.002)
    return None


def stable_picture(window, deadline):
    previous = None
    while time.monotonic() < deadline:
        dump = subprocess.run(["xwd", "-silent", "-id", window], capture_output=True).stdout
        if dump and dump == previous and len(set(dump[-4096:])) > 1:
            return True
        previous = dump
    return False


def resident_mib(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024
    return float("nan")


def launch(command, env):
    start = time.monotonic()
    process = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    deadline = start + 20
    window = wait_for_window(process.pid, deadline)
    ok = window is not None and stable_picture(window, deadline)
    elapsed = (time.monotonic() - start) * 1000
    time.sleep(0.5)
    memory = resident_mib(process.pid)
    process.kill()
    process.wait()
    return (elapsed, memory) if ok else None


def main():
    program = sys.argv[1]
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 15
    other = sys.argv[3].split() if len(sys.argv) > 3 else ["/usr/games/sgt-samegame"]
    for tool in ("Xvfb", "xdotool", "xwd"):
        if not shutil.which(tool):
            sys.exit(f"{tool} is missing")
    work = tempfile.mkdtemp(prefix="globbolino-startup.")
    read, write = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1024x768x24", "-nolisten", "tcp"],
                            pass_fds=(write,), stderr=subprocess.DEVNULL)
    os.close(write)
    display = os.read(read, 16).decode().strip()
    os.environ["DISPLAY"] = f":{display}"  # for xdotool and xwd too
    env = dict(os.environ, GLOBBOLINO_HOME=os.path.join(work, "home"),
               GLOBBOLINO_SCALE="2", SDL_AUDIODRIVER="dummy", HOME=work)
    results = {"globbolino": [], "other": []}
    try:
        for _ in range(rounds):
            for name, command in (("globbolino", [program]), ("other", other)):
                measured = launch(command, env)
                if measured:
                    results[name].append(measured)
    finally:
        xvfb.kill()
        shutil.rmtree(work, ignore_errors=True)
    for name, command in (("globbolino", program), ("other", " ".join(other))):
        runs = results[name]
        if not runs:
            print(f"{command}: no stable window")
            continue
        times = statistics.median(r[0] for r in runs)
        memory = statistics.median(r[1] for r in runs)
        print(f"{command}: {len(runs)} launches, median {times:.0f} ms to a stable window, {memory:.1f} MiB resident")
    if results["globbolino"] and results["other"]:
        ratio_time = statistics.median(r[0] for r in results["globbolino"]) / statistics.median(r[0] for r in results["other"])
        ratio_memory = statistics.median(r[1] for r in results["globbolino"]) / statistics.median(r[1] for r in results["other"])
        print(f"globbolino / other: {ratio_time:.2f} of the time, {ratio_memory:.2f} of the memory")


if __name__ == "__main__":
    main()
