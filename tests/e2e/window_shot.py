#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-2.0-or-later
"""Reads the game's 640x480 picture out of a screenshot of the X screen.

A shot is an xwd dump of the root window (24-bit colour). The
window stands somewhere on the X screen and shows the game scaled by a whole
multiple, centred between black bars; given the window's geometry this
script maps game pixels to screen pixels.

  window_shot.py check SHOT X Y W H < CHECKS
      Each line of CHECKS is "all|any|none X0 Y0 X1 Y1 RRGGBB what": every,
      some, or no game pixel of the rectangle (inclusive) has the colour;
      "only X0 Y0 X1 Y1 RRGGBB,RRGGBB... what": each has one of the colours.
      Prints each failed line; fails when one did.
  window_shot.py digest SHOT X Y W H X0 Y0 X1 Y1 ...
      Prints a digest of the pixels of each rectangle, one a line.
  window_shot.py scaled SHOT X Y W H
      Fails unless every game pixel is a uniform square of the scale and
      everything of the window outside the picture is black. Prints the scale
      and the picture's place in the window.
  window_shot.py picture SHOT X Y W H RAW OFFSET [SKIP_Y0-SKIP_Y1 ...]
      Compares the pixels of a raw picture file (7-byte header, then bytes
      of 8 pixels, 80 bytes a pixel row, loaded at byte OFFSET of the screen)
      with the shot: set bits white, clear bits black. Pixel rows in the SKIP
      ranges are left out (text printed over the picture).
  window_shot.py freeze NAME PID SECONDS < CHECKS
      Catches a picture that stays up for only a moment, such as the title,
      in the window called NAME of the game PID, which may not be open yet:
      started before the game opens its window, it watches for the window,
      and from then on stops the game (SIGSTOP) for each look at the window
      straight from the X server, so the picture cannot change while it is
      read. It keeps the game stopped once the checks pass, so later shots
      see the same picture; otherwise lets the game run a moment and looks
      again, for up to SECONDS. Prints "watching" once it is watching. The
      caller continues the game (SIGCONT).
"""

import ctypes
import hashlib
import os
import signal
import struct
import sys
import time

GAME_W, GAME_H = 640, 480


class Shot:
    """The pixels of an xwd dump as 0xRRGGBB numbers."""

    def __init__(self, path):
        data = open(path, "rb").read()
        h = struct.unpack(">25I", data[:100])
        header_size, pixmap_format, byte_order, bits, colours = h[0], h[2], h[7], h[11], h[19]
        self.width, self.height, self.line = h[4], h[5], h[12]
        # Xvfb dumps its 24-bit visuals with 4 bytes a pixel, or 3 when the
        # window under the pointer has a DirectColor visual.
        if pixmap_format != 2 or bits not in (24, 32) or h[14:17] != (0xFF0000, 0xFF00, 0xFF):
            sys.exit("only 24-bit colour xwd dumps are read here")
        if byte_order != 0:
            sys.exit("only little-endian xwd dumps are read here")
        # The colour map of a DirectColor visual could change every channel;
        # the dumps read here must show the pixel values as they are.
        for i in range(colours):
            pixel, r, g, b = struct.unpack(">IHHH", data[header_size + 12 * i :][:10])
            if (pixel >> 16 & 0xFF, pixel >> 8 & 0xFF, pixel & 0xFF) != (r >> 8, g >> 8, b >> 8):
                sys.exit("the dump's colour map is not the identity")
        self.step = bits // 8
        self.data = data[header_size + colours * 12 :]

    def at(self, x, y):
        p = y * self.line + x * self.step
        return self.data[p + 2] << 16 | self.data[p + 1] << 8 | self.data[p]

    def row(self, x0, x1, y):
        """The pixels x0..x1 - 1 of row y, each as its bytes."""
        p, n = y * self.line, self.step
        return [self.data[p + x * n : p + x * n + 3] for x in range(x0, x1)]


class XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int),
                ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int),
                ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int)]


class WindowImage:
    """The pixels of one window, read from the X server, as a Shot has them."""

    def __init__(self, x, display, window):
        attributes = (ctypes.c_int * 64)()
        if not x.XGetWindowAttributes(display, window, attributes):
            sys.exit("the window is gone")
        self.width, self.height = attributes[2], attributes[3]
        # A window not yet mapped has no picture; reading it would be an X
        # error that ends the program.
        self.viewable = attributes[23] == 2  # map_state IsViewable
        if not self.viewable:
            return
        image = x.XGetImage(display, window, 0, 0, self.width, self.height, ~0, 2)  # ZPixmap
        if not image:
            sys.exit("the window could not be read")
        info = image.contents
        if info.bits_per_pixel != 32 or info.byte_order != 0:
            sys.exit("only 32-bit little-endian window images are read here")
        self.line, self.step = info.bytes_per_line, 4
        self.data = ctypes.string_at(info.data, info.bytes_per_line * info.height)
        x.XFree(ctypes.c_void_p(info.data))
        x.XFree(image)

    at = Shot.at
    row = Shot.row


class TextProperty(ctypes.Structure):
    _fields_ = [("value", ctypes.c_void_p), ("encoding", ctypes.c_ulong), ("format", ctypes.c_int),
                ("nitems", ctypes.c_ulong)]


def find_window(x, display, name):
    """The top-level window called name, or None while there is none."""
    root, parent = ctypes.c_ulong(), ctypes.c_ulong()
    children, count = ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
    if not x.XQueryTree(display, x.XDefaultRootWindow(display), ctypes.byref(root),
                        ctypes.byref(parent), ctypes.byref(children), ctypes.byref(count)):
        return None
    found = None
    for i in range(count.value):
        # The name may be UTF-8, which XFetchName refuses.
        title = TextProperty()
        if x.XGetWMName(display, children[i], ctypes.byref(title)) and title.value:
            if ctypes.string_at(title.value, title.nitems) == name:
                found = children[i]
            x.XFree(title.value)
        if found:
            break
    if children:
        x.XFree(children)
    return found


def freeze(name, pid, seconds, lines):
    x = ctypes.CDLL("libX11.so.6")
    x.XOpenDisplay.restype = ctypes.c_void_p
    x.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x.XDefaultRootWindow.restype = ctypes.c_ulong
    x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong] + [ctypes.c_void_p] * 4
    x.XGetWMName.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_void_p]
    x.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_void_p]
    x.XGetImage.restype = ctypes.POINTER(XImage)
    x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                            ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
    x.XFree.argtypes = [ctypes.c_void_p]
    display = x.XOpenDisplay(None)
    if not display:
        sys.exit("cannot open the display")
    # The caller lets the game open its window only once this is read.
    print("watching", flush=True)
    end = time.monotonic() + seconds
    quiet = open(os.devnull, "w")
    window = None
    while True:
        # Until the window is there the game runs on: it has nothing to show
        # yet, and its start is slow enough on a busy machine.
        window = window or find_window(x, display, name)
        if window:
            os.kill(pid, signal.SIGSTOP)
            image = WindowImage(x, display, window)
            out, sys.stdout = sys.stdout, quiet
            try:
                passed = image.viewable and \
                    check(Game(image, 0, 0, image.width, image.height), lines)
            finally:
                sys.stdout = out
            if passed:
                return True
            os.kill(pid, signal.SIGCONT)
        if time.monotonic() > end:
            return False
        time.sleep(0.005)


class Game:
    """The game's picture inside a window of a shot."""

    def __init__(self, shot, wx, wy, ww, wh):
        self.shot = shot
        self.scale = min(ww // GAME_W, wh // GAME_H)
        if self.scale < 1:
            sys.exit(f"a window of {ww}x{wh} is smaller than the game")
        self.left = wx + (ww - GAME_W * self.scale) // 2
        self.top = wy + (wh - GAME_H * self.scale) // 2
        self.window = (wx, wy, ww, wh)

    def at(self, x, y):
        return self.shot.at(self.left + x * self.scale, self.top + y * self.scale)

    def rect(self, x0, y0, x1, y1):
        return [self.at(x, y) for y in range(y0, y1 + 1) for x in range(x0, x1 + 1)]


def check(game, lines):
    failed = 0
    for line in lines:
        if not line.strip():
            continue
        how, x0, y0, x1, y1, colours, *what = line.split()
        wanted = {int(c, 16) for c in colours.split(",")}
        pixels = game.rect(int(x0), int(y0), int(x1), int(y1))
        hits = sum(1 for p in pixels if p in wanted)
        ok = {"all": hits == len(pixels), "only": hits == len(pixels), "any": hits > 0,
              "none": hits == 0}[how]
        if not ok:
            others = sorted({f"{p:06X}" for p in pixels if p not in wanted})[:4]
            print(f"{' '.join(what)}: {how} of ({x0},{y0})-({x1},{y1}) #{colours}, "
                  f"{hits} of {len(pixels)} are; others {' '.join(others)}")
            failed += 1
    return failed == 0


def scaled(game):
    s, shot = game.scale, game.shot
    left, right = game.left, game.left + GAME_W * s
    for y in range(GAME_H):
        first = shot.row(left, right, game.top + y * s)
        for dy in range(1, s):
            if shot.row(left, right, game.top + y * s + dy) != first:
                print(f"game pixel row {y} is not {s} screen rows alike")
                return False
        for dx in range(1, s):
            if first[dx::s] != first[::s]:
                print(f"the pixels of game row {y} are not {s} screen pixels wide")
                return False
    wx, wy, ww, wh = game.window
    for y in range(wy, wy + wh):
        inside = game.top <= y < game.top + GAME_H * s
        outside = shot.row(wx, left, y) + shot.row(right, wx + ww, y) if inside else \
            shot.row(wx, wx + ww, y)
        if any(p != b"\0\0\0" for p in outside):
            print(f"the window's row {y - wy} is not black outside the picture")
            return False
    print(f"scale {s}, picture at {left - wx},{game.top - wy} of the window")
    return True


def picture(game, raw, offset, skips):
    data = open(raw, "rb").read()[7:]
    skipped = [tuple(int(v) for v in s.split("-")) for s in skips]
    wrong = 0
    for i, byte in enumerate(data):
        y, x = divmod(offset + i, 80)
        if y >= GAME_H or any(a <= y <= b for a, b in skipped):
            continue
        for bit in range(8):
            want = 0xFFFFFF if byte & (0x80 >> bit) else 0
            if game.at(x * 8 + bit, y) != want:
                if wrong < 5:
                    print(f"picture pixel ({x * 8 + bit},{y}) is #{game.at(x * 8 + bit, y):06X}")
                wrong += 1
    if wrong:
        print(f"{wrong} pixels of the picture are wrong")
    return wrong == 0


def main(argv):
    command, path, *rest = argv[1:]
    if command == "freeze":
        return freeze(path.encode(), int(rest[0]), float(rest[1]), sys.stdin.read().splitlines())
    geometry, rest = [int(v) for v in rest[:4]], rest[4:]
    game = Game(Shot(path), *geometry)
    if command == "check":
        return check(game, sys.stdin.read().splitlines())
    if command == "digest":
        for i in range(0, len(rest), 4):
            pixels = game.rect(*(int(v) for v in rest[i : i + 4]))
            print(hashlib.sha1(struct.pack(f"{len(pixels)}I", *pixels)).hexdigest()[:16])
        return True
    if command == "scaled":
        return scaled(game)
    if command == "picture":
        return picture(game, rest[0], int(rest[1]), rest[2:])
    sys.exit(f"unknown command {command}")


if __name__ == "__main__":
    sys.exit(0 if main(sys.argv) else 1)
