#!/usr/bin/env python3
"""Taps the Wayland desktop at a point, as a mouse would: a virtual pointer of the compositor's
wlr-virtual-pointer protocol, spoken on the compositor's socket directly.

Usage: wayland_tap.py X Y WIDTH HEIGHT [COUNT]
  X Y: the point of the output, WIDTH HEIGHT: the output's size; COUNT taps (1), 0.4 s apart.
"""
import os
import socket
import struct
import sys
import time


class Connection:
    def __init__(self):
        path = os.path.join(os.environ["XDG_RUNTIME_DIR"], os.environ.get("WAYLAND_DISPLAY", "wayland-0"))
        self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.sock.connect(path)
        self.next_id = 2
        self.buffer = b""

    def new_id(self):
        self.next_id += 1
        return self.next_id - 1

    def send(self, target, opcode, payload=b""):
        self.sock.sendall(struct.pack("<II", target, (8 + len(payload)) << 16 | opcode) + payload)

    def events(self):
        while True:
            while len(self.buffer) >= 8:
                target, word = struct.unpack_from("<II", self.buffer)
                size = word >> 16
                if len(self.buffer) < size:
                    break
                yield target, word & 0xFFFF, self.buffer[8:size]
                self.buffer = self.buffer[size:]
            data = self.sock.recv(65536)
            if not data:
                raise SystemExit("the compositor closed the connection")
            self.buffer += data

    def roundtrip(self, on_event=lambda *event: None):
        callback = self.new_id()
        self.send(1, 0, struct.pack("<I", callback))  # wl_display.sync
        for target, opcode, payload in self.events():
            if target == callback:
                return
            on_event(target, opcode, payload)


def string(text):
    data = text.encode() + b"\0"
    return struct.pack("<I", len(data)) + data + b"\0" * (-len(data) % 4)


def main():
    x, y, width, height = (int(v) for v in sys.argv[1:5])
    count = int(sys.argv[5]) if len(sys.argv) > 5 else 1
    wl = Connection()
    registry = wl.new_id()
    wl.send(1, 1, struct.pack("<I", registry))  # wl_display.get_registry
    globals_ = {}

    def on_global(target, opcode, payload):
        if target == registry and opcode == 0:
            name, length = struct.unpack_from("<II", payload)
            globals_[payload[8:8 + length - 1].decode()] = name

    wl.roundtrip(on_global)
    interface = "zwlr_virtual_pointer_manager_v1"
    if interface not in globals_:
        raise SystemExit("the compositor offers no virtual pointer")
    manager = wl.new_id()
    wl.send(registry, 0, struct.pack("<I", globals_[interface]) + string(interface) + struct.pack("<II", 1, manager))
    pointer = wl.new_id()
    wl.send(manager, 0, struct.pack("<II", 0, pointer))  # create_virtual_pointer(no seat)
    wl.roundtrip()
    now = lambda: int(time.monotonic() * 1000) & 0xFFFFFFFF
    wl.send(pointer, 1, struct.pack("<IIIII", now(), x, y, width, height))  # motion_absolute
    wl.send(pointer, 4)  # frame
    wl.roundtrip()
    time.sleep(0.2)
    for i in range(count):
        for state in (1, 0):  # pressed, released
            wl.send(pointer, 2, struct.pack("<III", now(), 0x110, state))  # button: BTN_LEFT
            wl.send(pointer, 4)
            wl.roundtrip()
            time.sleep(0.05)
        if i + 1 < count:
            time.sleep(0.4)


main()
