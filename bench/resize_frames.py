#!/usr/bin/env python3
"""Every picture the X server shows of the game's window while it is resized, made full screen
(by the window manager and by F11), and maximised, on an Xvfb of 1280 x 800 with openbox.

The window is read over and over (about every half millisecond) through libX11, as
bench/startup.py reads it; each picture that differs from the last is listed with the time it
was first seen, its size and its most common colour, and marked when it is of one colour.
Xvfb composites nothing: what a window shows before the program has drawn it at its new size
is what the server leaves there, which this makes visible. With OUT-FOLDER, every picture is
kept there as a PPM file.

Usage: resize_frames.py PROGRAM [OUT-FOLDER]   (needs Xvfb, openbox, xdotool, wmctrl)
"""
import ctypes
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import startup  # noqa: E402  (its libX11 reader)


def main():
    program = os.path.abspath(sys.argv[1])
    out = sys.argv[2] if len(sys.argv) > 2 else None
    for needed in ("Xvfb", "openbox", "xdotool", "wmctrl"):
        if not shutil.which(needed):
            sys.exit(f"{needed} is missing")
    read, write = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x800x24", "-nolisten", "tcp"],
                              pass_fds=(write,), stderr=subprocess.DEVNULL)
    os.close(write)
    name = ":" + os.read(read, 16).decode().strip()
    work = tempfile.mkdtemp(prefix="globbolino-frames.")
    env = dict(os.environ, DISPLAY=name, SDL_AUDIODRIVER="dummy", GLOBBOLINO_SCALE="1", GLOBBOLINO_HOME=work,
               XDG_CONFIG_HOME=os.path.join(work, "config"))
    quiet = {"stdout": subprocess.DEVNULL, "stderr": subprocess.DEVNULL}
    manager = subprocess.Popen(["openbox"], env=env, **quiet)
    game = None
    try:
        time.sleep(0.5)
        display = startup.Display(name)
        game = subprocess.Popen([program], env=env, **quiet)
        found = subprocess.run(["xdotool", "search", "--sync", "--pid", str(game.pid)], env=env,
                               capture_output=True, text=True, timeout=10).stdout.split()
        window = int(found[0])
        time.sleep(1)  # the first screen
        pictures, stop = [], threading.Event()

        def watch():
            last = None
            while not stop.is_set():
                attributes = startup.XWindowAttributes()
                display.x.XGetWindowAttributes(display.display, window, ctypes.byref(attributes))
                picture = display.picture(window, attributes.width, attributes.height)
                if picture is not None and picture != last:
                    pictures.append((time.monotonic(), attributes.width, attributes.height, picture))
                    last = picture
                time.sleep(0.0005)

        watcher = threading.Thread(target=watch)
        watcher.start()
        steps = [["xdotool", "windowsize", str(window), "500", "700"],
                 ["xdotool", "windowsize", str(window), "300", "400"],
                 ["xdotool", "windowsize", str(window), "240", "320"],
                 ["wmctrl", "-i", "-r", hex(window), "-b", "add,fullscreen"],
                 ["wmctrl", "-i", "-r", hex(window), "-b", "remove,fullscreen"],
                 ["xdotool", "key", "--window", str(window), "F11"],
                 ["xdotool", "key", "--window", str(window), "F11"],
                 ["wmctrl", "-i", "-r", hex(window), "-b", "add,maximized_vert,maximized_horz"]]
        marks = []
        for step in steps:
            marks.append((time.monotonic(), " ".join(step[:2] + step[-2:])))
            subprocess.run(step, env=env, **quiet)
            time.sleep(0.5)
        stop.set()
        watcher.join()
        display.close()
    finally:
        if game:
            game.kill()
            game.wait()
        manager.kill()
        manager.wait()
        server.terminate()
        server.wait()
        shutil.rmtree(work, ignore_errors=True)

    start = pictures[0][0]
    for index, (at, width, height, picture) in enumerate(pictures):
        while marks and marks[0][0] <= at:
            print(f"-- {marks.pop(0)[1]}")
        counts = {}
        for i in range(0, len(picture) - 4, 4 * 97):
            counts[picture[i:i + 3]] = counts.get(picture[i:i + 3], 0) + 1
        colour, count = max(counts.items(), key=lambda item: item[1])
        share = count / sum(counts.values())
        mark = "  <- one colour" if share > 0.995 else ""
        print(f"{(at - start) * 1000:8.1f} ms  {width}x{height}  #{colour[::-1].hex()} {share:.0%}{mark}")
        if out:
            os.makedirs(out, exist_ok=True)
            with open(os.path.join(out, f"frame{index:03d}.ppm"), "wb") as f:
                f.write(f"P6 {width} {height} 255\n".encode())
                rgb = bytearray(width * height * 3)
                rgb[0::3], rgb[1::3], rgb[2::3] = picture[2::4][:width * height], picture[1::4][:width * height], \
                    picture[0::4][:width * height]
                f.write(rgb)


if __name__ == "__main__":
    main()
