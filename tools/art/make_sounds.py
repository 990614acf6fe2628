#!/usr/bin/env python3
"""Synthesise the game's built-in sounds into resources/sounds/.

Every sound is built from sines and filtered noise, kept below ~3.4 kHz so
nothing aliases at 8 kHz, normalised to a fixed peak, dithered and written
as mono 8-bit unsigned PCM WAV. The random generator is seeded, so running
the tool twice gives byte-identical files.

Usage: python3 tools/art/make_sounds.py [--out DIR]

--out DIR writes the sounds into DIR instead of resources/sounds/.
"""

import math
import os
import random
import struct
import sys

RATE = 8000
PEAK = 100.0          # target max |s - 128| before dither (about -2 dBFS)
MAX_PARTIAL = 3400.0  # highest partial we allow, well under Nyquist
SEED = 0x6B0B

# The length of each sound in samples (8000 a second).
LENGTHS = {
    "pop": 691,
    "woopop": 3811,
    "end": 12628,
    "highscore": 13747,
    "undo": 4058,
}

TAU = 2.0 * math.pi


def note(name):
    """Frequency of a note such as 'C5' or 'G#4' (A4 = 440 Hz)."""
    steps = {"C": -9, "D": -7, "E": -5, "F": -4, "G": -2, "A": 0, "B": 2}
    semis = steps[name[0]]
    rest = name[1:]
    if rest.startswith("#"):
        semis += 1
        rest = rest[1:]
    elif rest.startswith("b"):
        semis -= 1
        rest = rest[1:]
    octave = int(rest)
    return 440.0 * 2.0 ** ((semis + 12 * (octave - 4)) / 12.0)


class Biquad:
    """RBJ cookbook filter, direct form I."""

    def __init__(self, kind, freq, q=0.707):
        w = TAU * freq / RATE
        alpha = math.sin(w) / (2.0 * q)
        c = math.cos(w)
        if kind == "lowpass":
            b0, b1, b2 = (1 - c) / 2, 1 - c, (1 - c) / 2
        elif kind == "highpass":
            b0, b1, b2 = (1 + c) / 2, -(1 + c), (1 + c) / 2
        elif kind == "bandpass":
            b0, b1, b2 = alpha, 0.0, -alpha
        else:
            raise ValueError(kind)
        a0, a1, a2 = 1 + alpha, -2 * c, 1 - alpha
        self.b = (b0 / a0, b1 / a0, b2 / a0)
        self.a = (a1 / a0, a2 / a0)
        self.x1 = self.x2 = self.y1 = self.y2 = 0.0

    def __call__(self, x):
        b0, b1, b2 = self.b
        a1, a2 = self.a
        y = b0 * x + b1 * self.x1 + b2 * self.x2 - a1 * self.y1 - a2 * self.y2
        self.x2, self.x1 = self.x1, x
        self.y2, self.y1 = self.y1, y
        return y

    def run(self, xs):
        return [self(x) for x in xs]


def silence(n):
    return [0.0] * n


def mix_into(dst, src, start=0, gain=1.0):
    for i, v in enumerate(src):
        j = start + i
        if 0 <= j < len(dst):
            dst[j] += gain * v


def tone(n, freq, amp=None, partials=((1, 1.0),)):
    """Oscillator with per-sample frequency and amplitude functions of time.

    freq(t) and amp(t) take seconds. Partials above MAX_PARTIAL are faded out
    smoothly as the fundamental moves, so sweeps stay alias-free.
    """
    out = []
    phase = 0.0
    for i in range(n):
        t = i / RATE
        f = freq(t)
        a = amp(t) if amp else 1.0
        v = 0.0
        for k, g in partials:
            fk = f * k
            if fk < MAX_PARTIAL:
                # Soft roll-off over the last 400 Hz before the limit.
                roll = min(1.0, (MAX_PARTIAL - fk) / 400.0)
                v += g * roll * math.sin(k * phase)
        out.append(a * v)
        phase += TAU * f / RATE
        if phase > TAU * 1000:
            phase -= TAU * 1000
    return out


def noise(n, rng):
    return [rng.uniform(-1.0, 1.0) for _ in range(n)]


def env_adsr(t, attack, decay_rate):
    """Short linear attack followed by an exponential decay (per second)."""
    if t < attack:
        return t / attack
    return math.exp(-(t - attack) * decay_rate)


def fade_edges(samples, fade_in=0.001, fade_out=0.006):
    n = len(samples)
    fi = max(1, int(fade_in * RATE))
    fo = max(1, int(fade_out * RATE))
    for i in range(min(fi, n)):
        samples[i] *= 0.5 - 0.5 * math.cos(math.pi * i / fi)
    for i in range(min(fo, n)):
        j = n - 1 - i
        samples[j] *= 0.5 - 0.5 * math.cos(math.pi * i / fo)
    return samples


# --- the sounds -----------------------------------------------------------

def make_pop(n, rng):
    """Bright bubble pop: a fast falling chirp with a short noise click."""
    dur = n / RATE

    def freq(t):
        return 400.0 + 1400.0 * math.exp(-t / 0.022)

    body = tone(n, freq, lambda t: env_adsr(t, 0.0015, 38.0),
                partials=((1, 1.0), (2, 0.25)))

    click = Biquad("bandpass", 2200.0, q=1.2).run(noise(n, rng))
    click = [v * env_adsr(i / RATE, 0.0005, 320.0) for i, v in enumerate(click)]

    out = silence(n)
    mix_into(out, body)
    mix_into(out, click, gain=1.6)
    out = Biquad("lowpass", 3300.0).run(out)
    # Gentle tail taper so the sound ends exactly at its length.
    out = [v * (1.0 - (i / RATE / dur) ** 4) for i, v in enumerate(out)]
    return fade_edges(out, fade_out=0.004)


def make_woopop(n, rng):
    """Big-group sound: a wobbling, rising 'woo' of bubbles, then a pop."""
    out = silence(n)
    pop_at = int(0.372 * RATE)

    # The rising wobble: a sweep with a fast vibrato and a throbbing level.
    woo_len = pop_at + int(0.02 * RATE)
    woo_dur = woo_len / RATE

    def woo_freq(t):
        x = t / woo_dur
        return 260.0 * (3.0 ** x) * (1.0 + 0.06 * math.sin(TAU * 17.0 * t))

    def woo_amp(t):
        x = t / woo_dur
        swell = min(1.0, t / 0.04) * (0.45 + 0.35 * x)
        throb = 0.75 + 0.25 * math.sin(TAU * 17.0 * t - 1.2)
        tail = 1.0 if x < 0.9 else max(0.0, (1.0 - x) / 0.1)
        return swell * throb * tail

    woo = tone(woo_len, woo_freq, woo_amp,
               partials=((1, 1.0), (2, 0.3), (3, 0.12)))
    mix_into(out, woo)

    # Bubbles riding on the sweep: short upward chirps, each higher.
    for k, (start, f0) in enumerate(((0.035, 420.0), (0.115, 520.0),
                                     (0.190, 640.0), (0.260, 780.0),
                                     (0.320, 920.0))):
        blen = int(0.05 * RATE)

        def bfreq(t, f0=f0):
            return f0 * (1.0 + 1.2 * t / 0.05)

        blip = tone(blen, bfreq, lambda t: env_adsr(t, 0.003, 70.0))
        mix_into(out, blip, int(start * RATE), gain=0.45 + 0.06 * k)

    # The pop that finishes it.
    pop_len = n - pop_at
    pop = make_pop(min(pop_len, 691), rng)
    mix_into(out, pop, pop_at, gain=1.15)

    out = Biquad("lowpass", 3300.0).run(out)
    return fade_edges(out, fade_in=0.002, fade_out=0.006)


def bell_note(n, f, decay, vibrato=0.0, bright=0.3):
    """A soft sine-based note with a little delayed vibrato."""
    def freq(t):
        depth = vibrato * min(1.0, t / 0.25)
        return f * (1.0 + depth * math.sin(TAU * 5.2 * t))

    return tone(n, freq, lambda t: env_adsr(t, 0.012, decay),
                partials=((1, 1.0), (2, bright), (3, bright * 0.35),
                          (4, bright * 0.12)))


def make_end(n, rng):
    """Game over: a gentle phrase falling G5-E5-D5 to a long, warm C5."""
    out = silence(n)
    phrase = (
        ("G5", 0.000, 3.2, 0.55),
        ("E5", 0.250, 3.2, 0.55),
        ("D5", 0.500, 3.6, 0.45),
        ("C5", 0.760, 2.2, 1.0),
    )
    for name, start, decay, gain in phrase:
        s = int(start * RATE)
        nl = n - s
        vib = 0.006 if name == "C5" else 0.003
        mix_into(out, bell_note(nl, note(name), decay, vib, 0.28), s, gain)
    # A quiet lower third under the last note keeps it friendly, not final.
    s = int(0.76 * RATE)
    mix_into(out, bell_note(n - s, note("E4"), 2.4, 0.004, 0.15), s, 0.35)
    mix_into(out, bell_note(n - s, note("G4"), 2.4, 0.004, 0.15), s, 0.25)

    out = Biquad("lowpass", 3200.0).run(out)
    return fade_edges(out, fade_in=0.002, fade_out=0.04)


def make_highscore(n, rng):
    """High score: a bright rising C-E-G-C arpeggio into a shimmering chord."""
    out = silence(n)
    bright = ((1, 1.0), (2, 0.45), (3, 0.25), (4, 0.12), (5, 0.06))
    step = 0.105
    arp = ("C5", "E5", "G5", "C6")
    for k, name in enumerate(arp):
        s = int(k * step * RATE)
        nl = int(0.35 * RATE)
        f = note(name)
        pluck = tone(nl, lambda t, f=f: f,
                     lambda t: env_adsr(t, 0.004, 9.0), partials=bright)
        mix_into(out, pluck, s, 0.5)

    chord_at = int(len(arp) * step * RATE)
    cl = n - chord_at
    cdur = cl / RATE

    def chord_amp(t):
        rise = min(1.0, t / 0.02)
        fall = math.exp(-t * 1.1)
        trem = 1.0 - 0.22 * (0.5 - 0.5 * math.cos(TAU * 6.5 * t))
        end = min(1.0, (cdur - t) / 0.25)
        return rise * fall * trem * max(0.0, end)

    for name, g, detune in (("C5", 0.40, 0.0), ("E5", 0.32, 0.7),
                            ("G5", 0.32, -0.6), ("C6", 0.36, 0.9)):
        f = note(name) + detune
        voice = tone(cl, lambda t, f=f: f * (1.0 + 0.002 * math.sin(TAU * 5.0 * t)),
                     chord_amp, partials=bright)
        mix_into(out, voice, chord_at, g)

    # A little sparkle on top of the chord: a high G that rings briefly.
    s = chord_at
    f = note("G6")
    spark = tone(int(0.4 * RATE), lambda t: f,
                 lambda t: env_adsr(t, 0.003, 12.0), partials=((1, 1.0),))
    mix_into(out, spark, s, 0.18)

    out = Biquad("lowpass", 3300.0).run(out)
    return fade_edges(out, fade_in=0.002, fade_out=0.02)


def make_undo(n, rng):
    """Undo: a soft 'whoop' that swells in while sweeping down, then a bloop."""
    out = silence(n)
    wl = int(0.34 * RATE)
    wdur = wl / RATE

    def wfreq(t):
        x = t / wdur
        return 950.0 * (0.28 ** x)

    def wamp(t):
        # Backwards-sounding envelope: grows slowly, drops quickly.
        x = t / wdur
        grow = (math.exp(3.0 * x) - 1.0) / (math.exp(3.0) - 1.0)
        cut = 1.0 if x < 0.85 else max(0.0, (1.0 - x) / 0.15)
        return grow * cut

    whoop = tone(wl, wfreq, wamp, partials=((1, 1.0), (2, 0.18)))
    mix_into(out, whoop, 0, 1.0)

    # The bloop: a short low note that bends up a touch and dies away.
    bs = int(0.30 * RATE)
    bl = n - bs

    def bfreq(t):
        return 260.0 + 140.0 * (1.0 - math.exp(-t / 0.02)) - 60.0 * t

    bloop = tone(bl, bfreq, lambda t: env_adsr(t, 0.006, 16.0),
                 partials=((1, 1.0), (2, 0.1)))
    mix_into(out, bloop, bs, 0.8)

    out = Biquad("lowpass", 2600.0).run(out)
    return fade_edges(out, fade_in=0.003, fade_out=0.03)


MAKERS = {
    "pop": make_pop,
    "woopop": make_woopop,
    "end": make_end,
    "highscore": make_highscore,
    "undo": make_undo,
}


# --- output ----------------------------------------------------------------

def quantise(samples, rng):
    """Normalise to PEAK, add triangular dither and convert to unsigned 8 bit."""
    peak = max(abs(v) for v in samples) or 1.0
    scale = PEAK / peak
    data = bytearray()
    for v in samples:
        d = rng.random() - rng.random()  # triangular, +/- 1 LSB
        s = int(round(128.0 + v * scale + d))
        data.append(min(254, max(1, s)))
    return bytes(data)


def wav_bytes(data):
    """Canonical 44-byte header mono 8-bit PCM WAV, with RIFF pad byte."""
    pad = b"\x00" if len(data) % 2 else b""
    fmt = struct.pack("<HHIIHH", 1, 1, RATE, RATE, 1, 8)
    body = (b"WAVE"
            + b"fmt " + struct.pack("<I", len(fmt)) + fmt
            + b"data" + struct.pack("<I", len(data)) + data + pad)
    return b"RIFF" + struct.pack("<I", len(body)) + body


def main(argv):
    if len(argv) == 3 and argv[1] == "--out":
        outdir = argv[2]
    elif len(argv) == 1:
        outdir = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "resources", "sounds")
    else:
        print("usage: python3 tools/art/make_sounds.py [--out DIR]", file=sys.stderr)
        return 2
    os.makedirs(outdir, exist_ok=True)
    for name, n in LENGTHS.items():
        rng = random.Random(f"{SEED}:{name}")
        samples = MAKERS[name](n, rng)
        assert len(samples) == n, (name, len(samples))
        data = quantise(samples, rng)
        path = os.path.join(outdir, name + ".wav")
        with open(path, "wb") as f:
            f.write(wav_bytes(data))
        print(f"{os.path.normpath(path)}: {n} samples, {n / RATE:.3f} s")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
