#!/usr/bin/env python3
"""Reads a package made by `quillspan pack` with nothing but the format's description
(trailer, header, catalogue, one zlib payload, zero padding) and checks it against the packed folder.

Written apart from the C++ reader on purpose: a mistake shared by our writer and our
reader would pass every round trip, but not this.

usage: independent_reader.py --packer PATH
"""
import argparse
import os
import struct
import subprocess
import sys
import tempfile
import time
import zlib

CODE_PAGE = "cp1252"


class Fault(Exception):
    pass


class Reader:
    def __init__(self, data, position):
        self.data = data
        self.position = position

    def take(self, count):
        if self.position + count > len(self.data):
            raise Fault("file ends at %d, %d bytes needed at %d" % (len(self.data), count, self.position))
        piece = self.data[self.position:self.position + count]
        self.position += count
        return piece

    def byte(self):
        return self.take(1)[0]

    def int32(self):
        return struct.unpack("<i", self.take(4))[0]

    def text(self):
        return self.take(self.byte())


def parse(data):
    if len(data) < 4:
        raise Fault("no trailer")
    header_offset = struct.unpack("<i", data[-4:])[0]
    r = Reader(data, header_offset)
    header = {"HeaderOffset": header_offset, "DataStart": r.int32(), "FormatVersion": 0, "WaitForProgram": 0}
    rewind = r.position
    tagged = False
    if r.position < len(data) and data[r.position] == 7:
        r.position += 1
        tag = data[r.position:r.position + 7]
        if len(tag) == 7 and tag.lower() == b"version":
            r.position += 7
            header["FormatVersion"] = r.byte()
            tagged = True
    if not tagged:
        r.position = rewind
    if header["FormatVersion"] == 2:
        header["WaitForProgram"] = r.byte()
    header["RequiredBytes"] = r.int32()
    header["ProgramField"] = r.text()
    header["DefaultFolderField"] = r.text()
    header["Title"] = r.text()
    header["CatalogueStart"] = r.position

    folders = [b""]          # folder texts, each with one trailing backslash; root empty
    files = []               # (folder index, name, size, age) in record order
    while r.position < header["DataStart"]:
        tag = r.byte()
        if tag == 0:
            name = r.text()
            size = r.int32()
            age = r.int32()
            files.append((len(folders) - 1, name, size, age))
        elif tag == 1:
            path = r.text()
            folders.append(path if path == b"" or path.endswith(b"\\") else path + b"\\")
    if r.position != header["DataStart"]:
        raise Fault("catalogue ends at %d, DataStart is %d" % (r.position, header["DataStart"]))

    inflater = zlib.decompressobj()
    payload = data[header["DataStart"]:len(data) - 4]
    bodies = inflater.decompress(payload)
    if not inflater.eof:
        raise Fault("the zlib stream does not end before the trailer")
    # The packer pads the package to a multiple of 8 bytes with zeros before the trailer.
    padding = inflater.unused_data
    if len(padding) > 7 or padding.strip(b"\0"):
        raise Fault("%r between the zlib stream and the trailer" % padding)
    if len(data) % 8:
        raise Fault("the package is %d bytes long, not a multiple of 8" % len(data))
    return header, folders, files, bodies


def dos_time(seconds):
    t = time.localtime(seconds)
    year, month, day, hour, minute, second = t[:6]
    if year < 1980:
        year, month, day, hour, minute, second = 1980, 1, 1, 0, 0, 0
    if year > 2107:
        year, month, day, hour, minute, second = 2107, 12, 31, 23, 59, 58
    date = ((year - 1980) << 9) | (month << 5) | day
    clock = (hour << 11) | (minute << 5) | (second // 2)
    value = (date << 16) | clock
    return value - (1 << 32) if value >= 1 << 31 else value


def expected_records(root):
    """The folder in the packer's documented order: the root's files, then every folder
    depth first, each before its sub-folders, names ordered by their UTF-8 bytes."""
    folders = [b""]
    files = []

    def walk(directory, relative):
        names = sorted(os.listdir(directory), key=lambda n: n.encode("utf-8"))
        subfolders = []
        for name in names:
            full = os.path.join(directory, name)
            if os.path.isdir(full):
                subfolders.append(name)
            else:
                with open(full, "rb") as f:
                    files.append((len(folders) - 1, name.encode(CODE_PAGE), f.read(),
                                  dos_time(os.stat(full).st_mtime)))
        for name in subfolders:
            path = relative + name.encode(CODE_PAGE) + b"\\"
            folders.append(path)
            walk(os.path.join(directory, name), path)

    walk(root, b"")
    return folders, files


def make_sample(root):
    contents = {
        "leia.txt": b"Leia-me\r\n",
        "a\u00e7\u00e3o.txt": "Instala\u00e7\u00e3o".encode("utf-8"),
        "vazio.dat": b"",
        "sub/b.bin": bytes((i * 7919) % 251 for i in range(4097)),
        "sub/Programa de instala\u00e7\u00e3o.exe": b"MZ" + bytes(300),
        "sub/deep/c.txt": b"c" * 200000,
        "sub/deep/d.bin": os.urandom(70000),
    }
    base = time.time() - 86400 * 40
    for n, (name, content) in enumerate(sorted(contents.items())):
        path = os.path.join(root, *name.split("/"))
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(content)
        when = int(base) + 3601 * n + 1
        os.utime(path, (when, when))
    os.makedirs(os.path.join(root, "vazia"))
    os.makedirs(os.path.join(root, "sub", "outra vazia"))


def check(condition, what, failures, counted=[0]):
    counted[0] += 1
    if not condition:
        failures.append(what)
    return counted[0]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--packer", required=True)
    args = parser.parse_args()

    failures = []
    with tempfile.TemporaryDirectory(prefix="quillspan-reader-") as temp:
        folder = os.path.join(temp, "entrada")
        os.makedirs(folder)
        make_sample(folder)
        package = os.path.join(temp, "pacote.exe")
        subprocess.run([args.packer, "pack", folder, "-o", package, "--title", "Instala\u00e7\u00e3o",
                        "--run", "sub\\Programa de instala\u00e7\u00e3o.exe", "--wait",
                        "--default-folder", "Quill"], check=True, stdout=subprocess.DEVNULL)
        with open(package, "rb") as f:
            data = f.read()

        try:
            header, folders, files, bodies = parse(data)
        except Fault as fault:
            print("FAILED: %s" % fault)
            print("0 passed, 1 failed")
            return 1

        check(data[:2] == b"MZ", "the stub image comes first", failures)
        check(header["FormatVersion"] == 2, "tagged header of version 2", failures)
        check(header["WaitForProgram"] == 1, "wait byte set by --wait", failures)
        check(header["ProgramField"] == "sub\\Programa de instala\u00e7\u00e3o.exe".encode(CODE_PAGE),
              "program to start", failures)
        check(header["DefaultFolderField"] == b"\\Quill\\", "default folder stored as \\name\\", failures)
        check(header["Title"] == "Instala\u00e7\u00e3o".encode(CODE_PAGE), "title in code page 1252", failures)

        want_folders, want_files = expected_records(folder)
        check(folders == want_folders, "folder records %r, expected %r" % (folders, want_folders), failures)
        got = [(i, name, size, age) for i, name, size, age in files]
        want = [(i, name, len(body), age) for i, name, body, age in want_files]
        check(got == want, "file records %r, expected %r" % (got, want), failures)

        total = sum(size for _, _, size, _ in files)
        check(header["RequiredBytes"] == total, "RequiredBytes is the sum of the sizes", failures)
        check(len(bodies) == total, "the payload holds exactly the bodies", failures)
        offset = 0
        checks = 0
        for (_, name, size, _), (_, _, body, _) in zip(files, want_files):
            checks = check(bodies[offset:offset + size] == body, "body of %r" % name, failures)
            offset += size

    for failure in failures:
        print("FAILED: %s" % failure)
    print("%d passed, %d failed" % (checks - len(failures), len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
