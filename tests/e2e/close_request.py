#!/usr/bin/env python3
"""Asks the program's window to close as a player does, and prints when the request went.

Usage: close_request.py window WINDOW-ID   the window manager's close button (WM_DELETE_WINDOW)
       close_request.py ctrl+q [WINDOW-ID]  Ctrl+Q typed on the keyboard (to the focused window)
Prints the time the request reached the display, in milliseconds since the epoch: the program's
own part of its end is measured from there, without the start of a tool.
"""
import ctypes
import sys
import time

x = ctypes.cdll.LoadLibrary("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XInternAtom.restype = ctypes.c_ulong
x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x.XStringToKeysym.restype = ctypes.c_ulong
x.XStringToKeysym.argtypes = [ctypes.c_char_p]
x.XKeysymToKeycode.restype = ctypes.c_ubyte
x.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]


class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class Event(ctypes.Union):
    _fields_ = [("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]


x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.POINTER(Event)]
display = x.XOpenDisplay(None)
if not display:
    sys.exit("close_request.py: no display")

if sys.argv[1] == "window":
    window = int(sys.argv[2])
    event = Event()
    event.xclient.type = 33  # ClientMessage
    event.xclient.window = window
    event.xclient.message_type = x.XInternAtom(display, b"WM_PROTOCOLS", 0)
    event.xclient.format = 32
    event.xclient.data[0] = x.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
    x.XSendEvent(display, window, 0, 0, ctypes.byref(event))
    x.XSync(display, 0)
    print(int(time.time() * 1000))
else:
    xtest = ctypes.cdll.LoadLibrary("libXtst.so.6")
    xtest.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
    keys = [x.XKeysymToKeycode(display, x.XStringToKeysym(name)) for name in (b"Control_L", b"q")]
    for key in keys:
        xtest.XTestFakeKeyEvent(display, key, 1, 0)
    x.XSync(display, 0)
    print(int(time.time() * 1000))
    for key in reversed(keys):
        xtest.XTestFakeKeyEvent(display, key, 0, 0)
    x.XSync(display, 0)
