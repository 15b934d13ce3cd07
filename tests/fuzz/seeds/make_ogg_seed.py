#!/usr/bin/env python3
"""Writes tests/fuzz/seeds/audio/tone.ogg: the pages of a short Ogg Vorbis stream as the clip loader
reads them (the identification header on the first page, a last page whose granule position gives
the length: one second at 22050 Hz, mono), with valid page checksums. The header packets are the
fixed fields only, enough for the header reader; the audio packet is empty. Run from the repository root.
"""
import struct


def crc(data):
    value = 0
    for byte in data:
        value ^= byte << 24
        for _ in range(8):
            value = ((value << 1) ^ 0x04C11DB7) & 0xFFFFFFFF if value & 0x80000000 else (value << 1) & 0xFFFFFFFF
    return value


def page(kind, granule, sequence, packet):
    segments = [255] * (len(packet) // 255) + [len(packet) % 255]
    header = b"OggS" + bytes([0, kind]) + struct.pack("<qIII", granule, 0x5EED, sequence, 0) + bytes([len(segments)]) + bytes(segments)
    whole = header + packet
    return whole[:22] + struct.pack("<I", crc(whole)) + whole[26:]


ident = b"\x01vorbis" + struct.pack("<IBIiii", 0, 1, 22050, 0, 64000, 0) + bytes([0xB8, 1])
comment = b"\x03vorbis" + struct.pack("<I", 4) + b"seed" + struct.pack("<I", 0) + b"\x01"
stream = page(2, 0, 0, ident) + page(0, 0, 1, comment) + page(4, 22050, 2, b"")
with open("tests/fuzz/seeds/audio/tone.ogg", "wb") as out:
    out.write(stream)
