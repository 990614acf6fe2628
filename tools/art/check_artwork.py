#!/usr/bin/env python3
"""Check that the committed artwork and sounds are what their makers make.

Runs every maker at once, each into a folder of its own under a temporary
folder, and compares each file it writes byte for byte with the one in the
tree; every picture and sound in the tree must come from a maker. So a maker
changed without being rerun, or a file changed by hand, fails the check.

The bitmaps drawn at higher densities are held to more: every 1x bitmap of a
folder has one at each density (2x/NAME, 3x/NAME, 4x/NAME beside it) exactly
that many times its size, and the folder's dense.rc names each of them as the
1x picture's name with the type of its density (DENSITY2 ...).

Usage: python3 tools/art/check_artwork.py MAKE-TITLES

MAKE-TITLES is the built headings' tool (build/globbolino_make_titles, from
tools/art/make_titles.cpp); without it the check is skipped. CTest runs the check
as artwork_check. After changing a maker, run it without --out to bring its
files in the tree up to date.
"""

import os
import re
import struct
import subprocess
import sys
import tempfile

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))

# The folders of the tree that hold artwork or sounds, and the kinds of file
# in them that a maker writes.
FOLDERS = ["resources/bitmaps", "resources/icons", "resources/sounds", "device/resources"]
KINDS = (".bmp", ".ico", ".png", ".wav")
SKIPPED = 77  # what CTest takes for a skipped test

# The folders whose bitmaps are drawn at higher densities, with their 1x and
# dense resource scripts.
DENSE_FOLDERS = [
    ("resources/bitmaps", "resources/globbolino.rc", "resources/dense.rc"),
    ("device/resources", "device/resources/device.rc", "device/resources/dense.rc"),
]
DENSITIES = (2, 3, 4)


# Each maker, and the folder of the tree its files belong in. Every one takes
# --out DIR, the folder to write into instead.
MAKERS = [
    ("tools/art/make_bubble_sets.py", "resources/bitmaps"),
    ("tools/art/make_emblem.py", "resources/bitmaps"),
    ("tools/art/make_icons.py", "resources/icons"),
    ("device/resources/make_pictures.py", "device/resources"),
    ("tools/art/make_sounds.py", "resources/sounds"),
    ("MAKE-TITLES", "resources/bitmaps"),
]


def files_below(folder):
    """The paths of the files below folder, relative to it."""
    found = []
    for here, _, names in os.walk(folder):
        found += [os.path.relpath(os.path.join(here, name), folder) for name in names]
    return found


def committed():
    """The artwork and sounds in the tree, as paths from its root."""
    return {os.path.join(folder, path)
            for folder in FOLDERS
            for path in files_below(os.path.join(ROOT, folder))
            if path.endswith(KINDS)}


def run_makers(work, titles):
    """Runs the makers side by side, each into a folder of its own under work;
    gives back (maker's name, its folder in the tree, where it wrote, problem
    or None) for each."""
    running = []
    for k, (maker, folder) in enumerate(MAKERS):
        command = [titles] if maker == "MAKE-TITLES" else [sys.executable, maker]
        out = os.path.join(work, str(k))
        process = subprocess.Popen(command + ["--out", out], cwd=ROOT, stdout=subprocess.PIPE,
                                   stderr=subprocess.STDOUT, text=True)
        running.append((os.path.basename(command[-1]), folder, out, process))
    results = []
    for name, folder, out, process in running:
        log = process.communicate()[0]
        problem = f"{name} failed ({process.returncode}):\n{log}" if process.returncode else None
        results.append((name, folder, out, problem))
    return results


def compare(name, folder, out):
    """Problems with the files the maker wrote into out, and their paths in
    the tree."""
    problems, made = [], set()
    for path in sorted(files_below(out)):
        tree_path = os.path.join(folder, path)
        made.add(tree_path)
        if not os.path.exists(os.path.join(ROOT, tree_path)):
            problems.append(f"not in the tree: {tree_path} (made by {name})")
            continue
        with open(os.path.join(out, path), "rb") as new, open(os.path.join(ROOT, tree_path), "rb") as old:
            if new.read() != old.read():
                problems.append(f"differs: {tree_path} (made by {name})")
    return problems, made


def bmp_size(path):
    """(width, height) of a BMP file, or None."""
    with open(path, "rb") as f:
        head = f.read(26)
    if len(head) < 26 or head[:2] != b"BM":
        return None
    width, height = struct.unpack("<ii", head[18:26])
    return width, abs(height)


def script_entries(path, folder_in_script):
    """{(name, type, file below the folder)} of the bitmap entries of a resource
    script whose file names start with folder_in_script."""
    entries = set()
    with open(os.path.join(ROOT, path), encoding="utf-8") as f:
        for line in f:
            m = re.match(r'\s*(\w+)\s+(BITMAP|DENSITY\d)\s+"([^"]+)"', line)
            if m and m.group(3).startswith(folder_in_script):
                entries.add((m.group(1), m.group(2), m.group(3)[len(folder_in_script):]))
    return entries


def check_dense():
    """Problems with the bitmaps drawn at higher densities."""
    problems = []
    for folder, script, dense_script in DENSE_FOLDERS:
        prefix = os.path.relpath(os.path.join(ROOT, folder), os.path.dirname(os.path.join(ROOT, script)))
        prefix = "" if prefix == "." else prefix + "/"
        ones = script_entries(script, prefix)
        dense = script_entries(dense_script, prefix)
        for name, _, file in sorted(ones):
            size = bmp_size(os.path.join(ROOT, folder, file))
            for k in DENSITIES:
                dense_file = f"{k}x/{file}"
                path = os.path.join(ROOT, folder, dense_file)
                if not os.path.exists(path):
                    problems.append(f"no picture at density {k}: {folder}/{dense_file}")
                    continue
                got = bmp_size(path)
                if size is None or got != (size[0] * k, size[1] * k):
                    problems.append(f"not {k} times the size of {folder}/{file}: {folder}/{dense_file} {got}")
                if (name, f"DENSITY{k}", dense_file) not in dense:
                    problems.append(f"not in {dense_script}: {name} DENSITY{k} {dense_file}")
        for name, kind, file in sorted(dense):
            if not any(n == name and f"{kind[-1]}x/{f}" == file for n, _, f in ones):
                problems.append(f"no 1x picture for {dense_script}: {name} {kind} {file}")
    return problems


def main(argv):
    if len(argv) != 2:
        print("usage: python3 tools/art/check_artwork.py MAKE-TITLES", file=sys.stderr)
        return 2
    titles = os.path.abspath(argv[1])
    if not os.access(titles, os.X_OK):
        # A build of the tests alone (tools/sanitize.sh) leaves the headings' tool out.
        print(f"skipped: {titles} is not built")
        return SKIPPED
    problems, made, failed = [], set(), False
    with tempfile.TemporaryDirectory(prefix="globbolino-artwork-") as work:
        for name, folder, out, failure in run_makers(work, titles):
            if failure:
                problems.append(failure)
                failed = True
                continue
            found, files = compare(name, folder, out)
            problems += found
            made |= files
    # The files of a maker that failed would only be listed again.
    if not failed:
        problems += [f"made by no maker: {path}" for path in sorted(committed() - made)]
    problems += check_dense()
    for problem in problems:
        print(problem)
    if problems:
        return 1
    print(f"same: all {len(made)} files of the artwork and sounds")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
