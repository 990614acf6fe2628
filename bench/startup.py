#!/usr/bin/env python3
"""Start-up time and memory of the real program, side by side with another desktop game and
with the floor, a plain SDL2 window of the game's start size that shows one picture
(bench/plain_window.c, built here with the C compiler and pkg-config).

The programs are launched in turn, ROUNDS times each (alternating, so the machine's load falls
on all alike), each launch on an Xvfb of its own: the game with the handheld's 11 x 12 board,
the game with the largest board, 22 x 22, the other game and the plain window. The script watches the X server itself,
through libX11, without starting any helper program while it measures:

  * the time from the launch until the picture that stays first appears in the program's
    window: the window is read over and over (a millisecond apart), and the moment its
    picture last changed counts once it has held, not blank, for a quarter of a second;
  * the resident memory half a second after that.

Each launch begins once the previous program has ended and the machine has been quiet for a
moment, as when a player starts a game. Medians are printed, then the ratios.

Usage: startup.py PROGRAM [ROUNDS] [OTHER-COMMAND]
       (OTHER-COMMAND default: /usr/games/sgt-samegame, from Debian's sgt-puzzles; it may
       also be another build of the game, which is then started as the 11 x 12 one is)
"""
import ctypes
import ctypes.util
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HELD = 0.25      # seconds a picture must stay unchanged to be the one that stays
SETTLE = 0.5     # seconds of quiet between one program's end and the next launch
TIMEOUT = 20     # seconds a launch may take at most


class XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int),
                ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int),
                ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int)]


class XWindowAttributes(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int),
                ("height", ctypes.c_int), ("border_width", ctypes.c_int), ("depth", ctypes.c_int),
                ("visual", ctypes.c_void_p), ("root", ctypes.c_ulong), ("class_", ctypes.c_int),
                ("bit_gravity", ctypes.c_int), ("win_gravity", ctypes.c_int),
                ("backing_store", ctypes.c_int), ("backing_planes", ctypes.c_ulong),
                ("backing_pixel", ctypes.c_ulong), ("save_under", ctypes.c_int),
                ("colormap", ctypes.c_ulong), ("map_installed", ctypes.c_int),
                ("map_state", ctypes.c_int), ("all_event_masks", ctypes.c_long),
                ("your_event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
                ("override_redirect", ctypes.c_int), ("screen", ctypes.c_void_p)]


IS_VIEWABLE = 2
Z_PIXMAP = 2
ALL_PLANES = 0xFFFFFFFF


class Display:
    """The few libX11 calls needed to find a program's window and read its picture."""

    def __init__(self, name):
        library = ctypes.util.find_library("X11")
        if not library:
            sys.exit("libX11 is missing")
        x = self.x = ctypes.CDLL(library)
        ulong, ptr, integer = ctypes.c_ulong, ctypes.c_void_p, ctypes.c_int
        x.XOpenDisplay.restype, x.XOpenDisplay.argtypes = ptr, [ctypes.c_char_p]
        x.XDefaultRootWindow.restype, x.XDefaultRootWindow.argtypes = ulong, [ptr]
        x.XInternAtom.restype, x.XInternAtom.argtypes = ulong, [ptr, ctypes.c_char_p, integer]
        x.XQueryTree.argtypes = [ptr, ulong, ctypes.POINTER(ulong), ctypes.POINTER(ulong),
                                 ctypes.POINTER(ctypes.POINTER(ulong)), ctypes.POINTER(ctypes.c_uint)]
        x.XGetWindowProperty.argtypes = [ptr, ulong, ulong, ctypes.c_long, ctypes.c_long, integer, ulong,
                                         ctypes.POINTER(ulong), ctypes.POINTER(integer), ctypes.POINTER(ulong),
                                         ctypes.POINTER(ulong), ctypes.POINTER(ptr)]
        x.XGetWindowAttributes.argtypes = [ptr, ulong, ctypes.POINTER(XWindowAttributes)]
        x.XGetImage.restype = ctypes.POINTER(XImage)
        x.XGetImage.argtypes = [ptr, ulong, integer, integer, ctypes.c_uint, ctypes.c_uint, ulong, integer]
        x.XDestroyImage.argtypes = [ctypes.POINTER(XImage)]
        x.XFree.argtypes = [ptr]
        x.XCloseDisplay.argtypes = [ptr]
        x.XSetErrorHandler.argtypes = [ptr]
        # A window may go away between two calls: such errors are expected, not fatal.
        self.ignore_errors = ctypes.CFUNCTYPE(integer, ptr, ptr)(lambda display, event: 0)
        x.XSetErrorHandler(ctypes.cast(self.ignore_errors, ptr))
        deadline = time.monotonic() + 5
        self.display = x.XOpenDisplay(name.encode())
        while not self.display and time.monotonic() < deadline:  # the server may still be starting
            time.sleep(0.01)
            self.display = x.XOpenDisplay(name.encode())
        if not self.display:
            sys.exit(f"the display {name} could not be opened")
        self.root = x.XDefaultRootWindow(self.display)
        self.pid_atom = x.XInternAtom(self.display, b"_NET_WM_PID", 0)

    def close(self):
        self.x.XCloseDisplay(self.display)

    def window_of(self, pid):
        """The viewable top-level window of the process, as (id, width, height), or None."""
        x, ulong = self.x, ctypes.c_ulong
        root, parent, count = ulong(), ulong(), ctypes.c_uint()
        children = ctypes.POINTER(ulong)()
        if not x.XQueryTree(self.display, self.root, ctypes.byref(root), ctypes.byref(parent),
                            ctypes.byref(children), ctypes.byref(count)):
            return None
        found = None
        for i in range(count.value):
            window = children[i]
            if self.window_pid(window) != pid:
                continue
            attributes = XWindowAttributes()
            if x.XGetWindowAttributes(self.display, window, ctypes.byref(attributes)) and \
                    attributes.map_state == IS_VIEWABLE:
                found = (window, attributes.width, attributes.height)
        if children:
            x.XFree(children)
        return found

    def window_pid(self, window):
        x, ulong = self.x, ctypes.c_ulong
        kind, size, items, after, value = ulong(), ctypes.c_int(), ulong(), ulong(), ctypes.c_void_p()
        if x.XGetWindowProperty(self.display, window, self.pid_atom, 0, 1, 0, 0, ctypes.byref(kind),
                                ctypes.byref(size), ctypes.byref(items), ctypes.byref(after),
                                ctypes.byref(value)) != 0 or not value.value:
            return None
        pid = ctypes.cast(value, ctypes.POINTER(ulong))[0] if items.value == 1 else None
        x.XFree(value)
        return pid

    def picture(self, window, width, height, left=0, top=0):
        image = self.x.XGetImage(self.display, window, left, top, width, height, ALL_PLANES, Z_PIXMAP)
        if not image:
            return None
        data = ctypes.string_at(image.contents.data, image.contents.bytes_per_line * image.contents.height)
        self.x.XDestroyImage(image)
        return data


def blank(picture):
    return len(set(picture[::61])) <= 1


def first_stable_picture(display, pid, start):
    """Seconds from `start` until the picture that stays first showed, or None."""
    window = None
    last, since = None, None
    while time.monotonic() - start < TIMEOUT:
        if window is None:
            window = display.window_of(pid)
        else:
            # The server reads the window as it gets the request: a picture that differs from
            # the last one was there by the moment the request went out.
            asked = time.monotonic()
            picture = display.picture(*window)
            if picture is None:
                window, last = None, None  # the window changed: look for it again
            elif picture != last:
                last, since = picture, asked
            elif not blank(picture) and asked - since >= HELD:
                return since - start
        time.sleep(0.001)
    return None


def resident_mib(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024
    return float("nan")


def launch(display, command, env):
    start = time.monotonic()
    process = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    shown = first_stable_picture(display, process.pid, start)
    memory = None
    if shown is not None:
        time.sleep(0.5)
        memory = resident_mib(process.pid)
    process.kill()
    process.wait()
    time.sleep(SETTLE)
    return (shown * 1000, memory) if shown is not None else None


def report(name, runs):
    if not runs:
        print(f"{name}: no stable window")
        return None
    times = statistics.median(r[0] for r in runs)
    memory = statistics.median(r[1] for r in runs)
    spread = f"{min(r[0] for r in runs):.0f}-{max(r[0] for r in runs):.0f}"
    print(f"{name}: {len(runs)} launches, median {times:.0f} ms (range {spread}) to the first stable frame, "
          f"{memory:.1f} MiB resident")
    return times, memory


class Xvfb:
    """A display of its own for one launch, started and answering before the clock starts: every
    program meets a server as fresh as a new desktop session (this server keeps state from one
    client to the next, e.g. whether its GL works, which would make later launches differ)."""

    def __enter__(self):
        self.read, write = os.pipe()
        # One client at a time: the server is not reset when one leaves (it would tell its
        # display number again, to a pipe nobody reads any more).
        self.process = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-noreset", "-screen", "0", "1024x768x24",
                                         "-nolisten", "tcp"], pass_fds=(write,), stderr=subprocess.DEVNULL)
        os.close(write)
        self.name = ":" + os.read(self.read, 16).decode().strip()
        self.display = Display(self.name)
        return self

    def __exit__(self, *exception):
        self.display.close()
        self.process.terminate()  # it then takes its socket and lock file away
        self.process.wait()
        os.close(self.read)


def build_plain_window(work):
    """The plain SDL2 window, compiled as a player's distribution would: -O2, SDL2 from pkg-config."""
    source = os.path.join(os.path.dirname(os.path.abspath(__file__)), "plain_window.c")
    program = os.path.join(work, "plain_window")
    flags = subprocess.run(["pkg-config", "--cflags", "--libs", "sdl2"], capture_output=True, text=True, check=True)
    subprocess.run(["cc", "-O2", source, "-o", program, *flags.stdout.split()], check=True)
    return program


def main():
    program = os.path.abspath(sys.argv[1])
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 15
    other = sys.argv[3].split() if len(sys.argv) > 3 else ["/usr/games/sgt-samegame"]
    for needed in ("Xvfb", "cc", "pkg-config", other[0]):
        if not shutil.which(needed):
            sys.exit(f"{needed} is missing: bash tools/deps.sh bench installs what this script needs")
    work = tempfile.mkdtemp(prefix="globbolino-startup.")
    plain = build_plain_window(work)
    env = dict(os.environ, SDL_AUDIODRIVER="dummy", HOME=work)
    # The handheld's screen zoomed twice (an 11 x 12 board), and a screen twice as large shown
    # as it is (22 x 22): windows of about the same size, four times the board. Each keeps its
    # own device tree, so from the second launch on it resumes the game it saved.
    launches = {
        "globbolino, 11 x 12 board": ([program], {"GLOBBOLINO_SCALE": "2"}),
        "globbolino, 22 x 22 board": ([program], {"GLOBBOLINO_SCALE": "1", "GLOBBOLINO_SCREEN": "480x692"}),
        " ".join(other): (other, {"GLOBBOLINO_SCALE": "2"}),  # another build of the game: as the first
        # Started as the game starts SDL: in the plain C locale and without a session bus, so that
        # it is the floor (the desktop's input method reads the locale's table of compose
        # sequences at SDL_Init otherwise, the D-Bus library tries to start a bus).
        "plain SDL2 window": ([plain], {"LC_ALL": "C", "DBUS_SESSION_BUS_ADDRESS": "disabled:"}),
    }
    results = {name: [] for name in launches}
    try:
        for _ in range(rounds):
            for name, (command, settings) in launches.items():
                home = os.path.join(work, str(list(launches).index(name)))
                with Xvfb() as server:
                    measured = launch(server.display, command,
                                      dict(env, GLOBBOLINO_HOME=home, DISPLAY=server.name, **settings))
                if measured:
                    results[name].append(measured)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    medians = {name: report(name, runs) for name, runs in results.items()}
    for yardstick, label in ((" ".join(other), "other"), ("plain SDL2 window", "plain window")):
        theirs = medians[yardstick]
        for name in list(launches)[:2]:
            ours = medians[name]
            if ours and theirs:
                print(f"{name} / {label}: {ours[0] / theirs[0]:.2f} of the time, "
                      f"{ours[1] / theirs[1]:.2f} of the memory")


if __name__ == "__main__":
    main()
