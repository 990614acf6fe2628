#!/usr/bin/env python3
"""Every picture the X server shows of the game's window while it is resized, made full screen
(by the window manager and by F11), and maximised, on an Xvfb of 1280 x 800 with openbox.

What the screen shows of the window is read over and over (about every half millisecond)
through libX11, as bench/startup.py reads a window: the screen's pixels where the window is and
its frame lets it be seen, read with the server grabbed so that the place and the pixels belong
together. Each picture that differs from the last is listed with the time it was first seen, its
size and its most common colour, and marked when it is of one colour or mostly black (the bare
desktop of this Xvfb: the game draws no black of its own). Xvfb composites nothing: what a
window shows before the program has drawn it at its new size is what the server leaves there,
which this makes visible. At the end, for each step, the longest time the window showed no
picture of the game (a marked picture, until the next unmarked one), and the time from the
step's first changed picture to its last (the program's picture at the new size). With
--window the window's own contents are read instead, the parts its frame does not show yet
included (the server returns whatever the screen holds there). With OUT-FOLDER, every picture
is kept there as a PPM file.

Usage: resize_frames.py [--window] PROGRAM [OUT-FOLDER]   (needs Xvfb, openbox, xdotool, wmctrl)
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


def top_level(display, window):
    """The window's ancestor that is a child of the root: its frame, where the manager gives it one."""
    x, ulong = display.x, ctypes.c_ulong
    x.XQueryTree.restype = ctypes.c_int
    while True:
        root, parent, count = ulong(), ulong(), ctypes.c_uint()
        children = ctypes.POINTER(ulong)()
        if not x.XQueryTree(display.display, window, ctypes.byref(root), ctypes.byref(parent),
                            ctypes.byref(children), ctypes.byref(count)):
            return window
        if children:
            x.XFree(children)
        if parent.value in (0, root.value):
            return window
        window = parent.value


def seen(display, window, frame):
    """What the screen shows of the window: (width, height, pixels) of its part inside its frame."""
    x = display.x
    x.XGrabServer(display.display)
    try:
        client, outer = startup.XWindowAttributes(), startup.XWindowAttributes()
        left, top, child = ctypes.c_int(), ctypes.c_int(), ctypes.c_ulong()
        if not (x.XGetWindowAttributes(display.display, window, ctypes.byref(client)) and
                x.XGetWindowAttributes(display.display, frame, ctypes.byref(outer)) and
                x.XTranslateCoordinates(display.display, window, display.root, 0, 0, ctypes.byref(left),
                                        ctypes.byref(top), ctypes.byref(child))):
            return 0, 0, None
        x0, y0 = max(left.value, outer.x, 0), max(top.value, outer.y, 0)
        x1 = min(left.value + client.width, outer.x + outer.width + 2 * outer.border_width, SCREEN[0])
        y1 = min(top.value + client.height, outer.y + outer.height + 2 * outer.border_width, SCREEN[1])
        if x1 <= x0 or y1 <= y0:
            return 0, 0, None
        return x1 - x0, y1 - y0, display.picture(display.root, x1 - x0, y1 - y0, x0, y0)
    finally:
        x.XUngrabServer(display.display)
        x.XFlush(display.display)


def prepare(display):
    x, ptr, ulong, integer = display.x, ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int
    x.XGrabServer.argtypes = x.XUngrabServer.argtypes = x.XFlush.argtypes = [ptr]
    x.XTranslateCoordinates.argtypes = [ptr, ulong, ulong, integer, integer, ctypes.POINTER(integer),
                                        ctypes.POINTER(integer), ctypes.POINTER(ulong)]


SCREEN = (1280, 800)


def main():
    arguments = sys.argv[1:]
    own = "--window" in arguments
    arguments = [a for a in arguments if a != "--window"]
    if not arguments:
        sys.exit(__doc__)
    program = os.path.abspath(arguments[0])
    out = arguments[1] if len(arguments) > 1 else None
    for needed in ("Xvfb", "openbox", "xdotool", "wmctrl"):
        if not shutil.which(needed):
            sys.exit(f"{needed} is missing")
    read, write = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", f"{SCREEN[0]}x{SCREEN[1]}x24", "-nolisten", "tcp"],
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
        prepare(display)
        game = subprocess.Popen([program], env=env, **quiet)
        found = subprocess.run(["xdotool", "search", "--sync", "--pid", str(game.pid)], env=env,
                               capture_output=True, text=True, timeout=10).stdout.split()
        window = int(found[0])
        time.sleep(1)  # the first screen
        frame = top_level(display, window)
        pictures, stop = [], threading.Event()

        def watch():
            last = None
            while not stop.is_set():
                if own:
                    attributes = startup.XWindowAttributes()
                    display.x.XGetWindowAttributes(display.display, window, ctypes.byref(attributes))
                    width, height = attributes.width, attributes.height
                    picture = display.picture(window, width, height)
                else:
                    width, height, picture = seen(display, window, frame)
                if picture is not None and picture != last:
                    pictures.append((time.monotonic(), width, height, picture))
                    last = picture
                time.sleep(0.0005)

        watcher = threading.Thread(target=watch)
        watcher.start()
        steps = [("resized to 500x700", ["xdotool", "windowsize", str(window), "500", "700"]),
                 ("resized to 300x400", ["xdotool", "windowsize", str(window), "300", "400"]),
                 ("resized to 240x320", ["xdotool", "windowsize", str(window), "240", "320"]),
                 ("full screen (openbox)", ["wmctrl", "-i", "-r", hex(window), "-b", "add,fullscreen"]),
                 ("out of full screen (openbox)", ["wmctrl", "-i", "-r", hex(window), "-b", "remove,fullscreen"]),
                 ("full screen (F11)", ["xdotool", "key", "--window", str(window), "F11"]),
                 ("out of full screen (F11)", ["xdotool", "key", "--window", str(window), "F11"]),
                 ("maximised (openbox)", ["wmctrl", "-i", "-r", hex(window), "-b", "add,maximized_vert,maximized_horz"])]
        marks = []
        for name, step in steps:
            marks.append((time.monotonic(), name))
            subprocess.run(step, env=env, **quiet)
            time.sleep(0.5)
        stop.set()
        watcher.join()
        end = time.monotonic()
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
    cases, case, blank_since = [], None, None  # per step: its name and the longest blank stretch
    for index, (at, width, height, picture) in enumerate(pictures):
        while marks and marks[0][0] <= at:
            if blank_since is not None:  # a blank picture lasts until the next step at most
                case[1] = max(case[1], marks[0][0] - blank_since)
                blank_since = None
            case = [marks.pop(0)[1], 0.0, at, at]  # name, longest blank, first and last picture
            cases.append(case)
            print(f"-- {case[0]}")
        counts = {}
        for i in range(0, len(picture) - 4, 4 * 97):
            counts[picture[i:i + 3]] = counts.get(picture[i:i + 3], 0) + 1
        colour, count = max(counts.items(), key=lambda item: item[1])
        share = count / sum(counts.values())
        blank = share > 0.995 or colour == b"\0\0\0"
        mark = "  <- one colour" if share > 0.995 else "  <- mostly black" if blank else ""
        print(f"{(at - start) * 1000:8.1f} ms  {width}x{height}  #{colour[::-1].hex()} {share:.0%}{mark}")
        if case:
            case[3] = at
        if blank and blank_since is None:
            blank_since = at
        elif not blank and blank_since is not None:
            if case:
                case[1] = max(case[1], at - blank_since)
            blank_since = None
        if out:
            os.makedirs(out, exist_ok=True)
            with open(os.path.join(out, f"frame{index:03d}.ppm"), "wb") as f:
                f.write(f"P6 {width} {height} 255\n".encode())
                rgb = bytearray(width * height * 3)
                rgb[0::3], rgb[1::3], rgb[2::3] = picture[2::4][:width * height], picture[1::4][:width * height], \
                    picture[0::4][:width * height]
                f.write(rgb)
    if blank_since is not None and case:
        case[1] = max(case[1], (marks[0][0] if marks else end) - blank_since)
    cases += [[name, 0.0, 0.0, 0.0] for _, name in marks]  # steps that changed no picture
    print("\nper step: the longest time the window showed no picture of the game (one colour, or mostly")
    print("black), and the time from its first changed picture to its last")
    for name, longest, first, last in cases:
        print(f"{longest * 1000:8.1f} ms  {(last - first) * 1000:6.1f} ms  {name}")


if __name__ == "__main__":
    main()
