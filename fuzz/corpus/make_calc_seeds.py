#!/usr/bin/env python3
"""Writes the seeds of fuzz_calc into fuzz/corpus/calc: one line of one span of a real
110 kV line, and the same span with the values that once kept a calculation iterating for
ever (a stress, a span length, a diameter or a wind far past any real line).
    python3 fuzz/corpus/make_calc_seeds.py"""
import os
import struct

SPAN, LINE_HEAD, LINE_TAIL = 1561, 77, 8 * 470 + 4 * 67 + 16


def sstr(b, off, cap, text):
    enc = text.encode("cp1251")
    b[off] = len(enc)
    b[off + 1:off + 1 + len(enc)] = enc


def f32(b, off, v):
    struct.pack_into("<f", b, off, v)


def i32(b, off, v):
    struct.pack_into("<i", b, off, v)


def span(**over):
    s = bytearray(SPAN)
    sstr(s, 0, 5, "12")
    sstr(s, 6, 5, "13")
    i32(s, 113, 1)                                   # Mpr
    pr = 117                                         # conductor АС 150/24
    sstr(s, pr, 30, "АС")
    for k, v in enumerate([150, 24, 1.71, 0.6, 0.204, 0.00403, 420, 180, 90]):
        f32(s, pr + 31 + 4 * k, v)
    f32(s, 184, 8.0)                                 # Si
    f32(s, 188, 25.0)                                # Tv
    i32(s, 220, 2)                                   # RegG
    i32(s, 224, 2)                                   # RegV
    f32(s, 484, 100.0)                               # Prep[1].Lprep
    f32(s, 488, 5.0)                                 # Prep[1].Hprep
    i32(s, 484 + 20, 9)                              # Prep[1].TPrp
    i32(s, 724, 1)                                   # PrepCount
    fields = {"Lpr": 808, "H1": 820, "H2": 824, "Hpr1": 828, "Hpr2": 832, "AngP": 836, "Fi": 840,
              "Frz": 844, "Tvv": 864, "Vv": 868, "Alfv": 872, "Iv": 876, "Si": 184, "D": pr + 39}
    values = {"Lpr": 250, "H1": 100, "H2": 101, "Hpr1": 20, "Hpr2": 21, "AngP": 30, "Fi": 55,
              "Frz": 52279, "Tvv": 25, "Vv": 1, "Alfv": 45, "Iv": 300}
    values.update(over)
    for name, v in values.items():
        f32(s, fields[name], v)
    i32(s, 892, 1)                                   # TM
    i32(s, 896, 1)                                   # RU
    zam = 900                                        # Zam[1]
    struct.pack_into("<d", s, zam + 4, 45000.5)      # DateTime
    for off, v in [(24, 12.0), (28, 200.0), (36, 20.0), (40, 1.0), (44, 90.0)]:
        f32(s, zam + off, v)                         # Hmid, I, Ta, Vw, Alfw
    return s


def network(s):
    head = bytearray(LINE_HEAD)
    sstr(head, 0, 25, "ПС Северная")
    sstr(head, 26, 25, "ПС Заречная")
    head[64] = 4                                     # 110 kV
    i32(head, 73, 1)
    tail = bytearray(LINE_TAIL)
    for k in range(4):
        i32(tail, LINE_TAIL - 16 + 4 * k, 1)
    return struct.pack("<i", 1) + head + s + tail


out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "calc")
os.makedirs(out, exist_ok=True)
seeds = {
    "span.ksr": span(),
    "stress-1e13.ksr": span(Si=1e13),
    "length-1e30.ksr": span(Lpr=1e30),
    "diameter-1e30.ksr": span(D=1e30),
    "wind-1e9.ksr": span(Vv=1e9),
}
for name, s in seeds.items():
    with open(os.path.join(out, name), "wb") as f:
        f.write(network(s))
