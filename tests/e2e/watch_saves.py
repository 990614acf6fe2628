#!/usr/bin/env python3
"""Notes every state the game saves: each time a file is renamed onto FOLDER/NAME, the SHA-256
of what it then holds is appended to LOG, a line each.

A save lands by renaming a finished file over the old one; a file written in place, which a
kill can leave half written, is no finished save and is not noted. When two saves come close
together, the first may be read as the second, which is then noted twice: the last state
before a kill is always read. The state file after a kill must be one of the noted states.
Runs until killed. Usage: watch_saves.py FOLDER NAME LOG
"""
import ctypes
import ctypes.util
import hashlib
import os
import struct
import sys

IN_MOVED_TO = 0x080
EVENT = struct.Struct("iIII")  # watch, mask, cookie, length of the name that follows

folder, name, log = sys.argv[1], sys.argv[2], sys.argv[3]
libc = ctypes.CDLL(ctypes.util.find_library("c"), use_errno=True)
notify = libc.inotify_init()
if notify < 0 or libc.inotify_add_watch(notify, folder.encode(), IN_MOVED_TO) < 0:
    sys.exit(f"cannot watch {folder}: {os.strerror(ctypes.get_errno())}")
with open(log, "a") as noted:
    print("watching", file=noted, flush=True)  # the watch is set: the game may start
    while True:
        events = os.read(notify, 65536)
        changed = False
        while events:
            _, _, _, length = EVENT.unpack_from(events)
            changed = changed or events[EVENT.size:EVENT.size + length].rstrip(b"\0").decode() == name
            events = events[EVENT.size + length:]
        if changed:
            try:
                with open(os.path.join(folder, name), "rb") as saved:
                    print(hashlib.sha256(saved.read()).hexdigest(), file=noted, flush=True)
            except FileNotFoundError:
                pass
