#!/usr/bin/env python3
"""Writes the WAV reader's fuzzing seeds into a folder: one small file of each shape the reader
takes or refuses for a reason of its own.

    make_seeds.py FOLDER

sound/sbells.wav, the real bells, is copied beside them by scripts/fuzz.
"""

import os
import struct
import sys

PCM_GUID_TAIL = bytes.fromhex("000000001000800000aa00389b71")


def chunk(tag, body, pad=True):
    return tag + struct.pack("<I", len(body)) + body + (b"\0" if pad and len(body) % 2 else b"")


def fmt(channels=1, bits=16, rate=8000, tag=1, extensible_sub=None):
    block = channels * bits // 8
    body = struct.pack("<HHIIHH", 0xFFFE if extensible_sub is not None else tag, channels, rate,
                       rate * block, block, bits)
    if extensible_sub is not None:  # cbSize, valid bits, channel mask, sub-format GUID
        body += struct.pack("<HHIH", 22, bits, 3 if channels == 2 else 4, extensible_sub)
        body += PCM_GUID_TAIL
    return chunk(b"fmt ", body)


def riff(*chunks):
    body = b"WAVE" + b"".join(chunks)
    return b"RIFF" + struct.pack("<I", len(body)) + body


def frames(count, channels, bits):
    if bits == 8:
        return bytes((128 + (i * 37) % 64) for i in range(count * channels))
    return struct.pack("<%dh" % (count * channels), *((i * 997) % 8000 - 4000
                                                      for i in range(count * channels)))


def seeds():
    for channels in (1, 2):
        for bits in (8, 16):
            name = "pcm%d-%s.wav" % (bits, "mono" if channels == 1 else "stereo")
            yield name, riff(fmt(channels, bits), chunk(b"data", frames(32, channels, bits)))
    yield "extensible-pcm.wav", riff(fmt(2, 16, extensible_sub=1),
                                     chunk(b"data", frames(32, 2, 16)))
    # IEEE float (sub-format 3): refused as not plain PCM.
    yield "extensible-float.wav", riff(fmt(1, 32, extensible_sub=3),
                                       chunk(b"data", struct.pack("<32f", *([0.25] * 32))))
    # An odd-sized chunk whose writer left out the pad byte, right before the data.
    yield "odd-chunk-no-pad.wav", riff(fmt(1, 8), chunk(b"LIST", b"abc", pad=False),
                                       chunk(b"data", frames(33, 1, 8)))
    yield "odd-chunk-padded.wav", riff(fmt(1, 8), chunk(b"LIST", b"abc"),
                                       chunk(b"data", frames(33, 1, 8)))
    whole = riff(fmt(1, 16), chunk(b"data", frames(16, 1, 16)))
    yield "truncated-header.wav", whole[:30]
    yield "cut-data.wav", whole[:-6]


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    for name, data in seeds():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
