#!/usr/bin/env python3
"""The worked example of docs/format.md: packs a tiny fixed folder with the real packer and
checks that the hex dump in the document still matches what the packer writes. The stub,
header, catalogue and trailer must match byte for byte; the payload is compared by what it
inflates to, so that another way of compressing the same bodies does not fail the check.

usage: format_example.py --packer PATH --doc docs/format.md [--write]
  --write   puts the packer's dump into the document instead of checking it
"""
import argparse
import binascii
import os
import re
import struct
import subprocess
import sys
import tempfile
import zlib

BEGIN = "<!-- example dump: begin -->"
END = "<!-- example dump: end -->"
STUB = b"MZ" + b"\0" * 14  # a stand-in for the stub, so that the offsets stay small
FILES = [("leia.txt", b"Leia-me\r\n"), ("dados/a.txt", b"ok\n")]
MTIME = 1718032260  # 2024-06-10 15:11:00, read in UTC
REGENERATE = "python3 tests/packer/format_example.py --packer build/native/bin/quillspan " \
             "--doc docs/format.md --write"


def fail(message):
    print("format_example: " + message, file=sys.stderr)
    print("if the format changed on purpose, regenerate the dump: " + REGENERATE, file=sys.stderr)
    sys.exit(1)


def pack(packer):
    with tempfile.TemporaryDirectory(prefix="quillspan-format-") as work:
        root = os.path.join(work, "exemplo")
        for path, data in FILES:
            full = os.path.join(root, *path.split("/"))
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "wb") as f:
                f.write(data)
            os.utime(full, (MTIME, MTIME))
        stub = os.path.join(work, "stub.bin")
        with open(stub, "wb") as f:
            f.write(STUB)
        out = os.path.join(work, "exemplo.exe")
        env = dict(os.environ, TZ="UTC0")
        done = subprocess.run([packer, "pack", root, "-o", out, "--title", "Exemplo",
                               "--default-folder", "Exemplo", "--stub", stub],
                              capture_output=True, env=env)
        if done.returncode != 0:
            fail("pack failed: " + done.stderr.decode())
        with open(out, "rb") as f:
            return f.read()


def dump(data):
    """xxd's default layout: offset, eight groups of two bytes, the printable characters."""
    lines = []
    for offset in range(0, len(data), 16):
        row = data[offset:offset + 16]
        groups = " ".join(row[i:i + 2].hex() for i in range(0, len(row), 2))
        text = "".join(chr(b) if 0x20 <= b < 0x7F else "." for b in row)
        lines.append("%08x: %-39s  %s" % (offset, groups, text))
    return "\n".join(lines)


def undump(text):
    data = bytearray()
    for line in text.strip().splitlines():
        offset, rest = line.split(": ", 1)
        if int(offset, 16) != len(data):
            fail("the document's dump skips at %s" % offset)
        data += binascii.unhexlify(rest[:39].replace(" ", ""))
    return bytes(data)


def parts(data):
    """(everything before the payload, the payload with its padding, the trailer)."""
    header_offset = struct.unpack("<i", data[-4:])[0]
    data_start = struct.unpack("<i", data[header_offset:header_offset + 4])[0]
    return data[:data_start], data[data_start:-4], data[-4:]


def inflate(payload):
    stream = zlib.decompressobj()
    bodies = stream.decompress(payload)
    if not stream.eof:
        fail("the payload's zlib stream does not end")
    padding = stream.unused_data
    if len(padding) > 7 or padding.strip(b"\0"):
        fail("more than zero padding follows the zlib stream: %r" % padding)
    return bodies


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--packer", required=True)
    parser.add_argument("--doc", required=True)
    parser.add_argument("--write", action="store_true")
    args = parser.parse_args()
    with open(args.doc, encoding="utf-8") as f:
        doc = f.read()
    match = re.search(re.escape(BEGIN) + r"\n```\n(.*?)```\n" + re.escape(END), doc, re.S)
    if not match:
        fail("no example dump between %s and %s in %s" % (BEGIN, END, args.doc))
    package = pack(os.path.abspath(args.packer))
    if len(package) % 8:
        fail("the package is %d bytes long, not a multiple of 8" % len(package))

    if args.write:
        with open(args.doc, "w", encoding="utf-8") as f:
            f.write(doc[:match.start(1)] + dump(package) + "\n" + doc[match.end(1):])
        print("format example: dump written to " + args.doc)
        return

    documented = undump(match.group(1))
    ours, theirs = parts(package), parts(documented)
    if ours[0] != theirs[0]:
        fail("the stub, header or catalogue differ from the document's:\n" + dump(ours[0]))
    if ours[2] != theirs[2]:
        fail("the trailer differs: %s, the document has %s" % (ours[2].hex(), theirs[2].hex()))
    bodies = b"".join(data for _, data in FILES)
    if inflate(theirs[1]) != bodies or inflate(ours[1]) != bodies:
        fail("a payload does not inflate to the bodies")
    print("format example: the document's dump matches the packer")


if __name__ == "__main__":
    main()
