#!/usr/bin/env python3
"""Makes the benchmark corpus: a folder that looks like what an installer carries.

  make_corpus.py PRESET OUT_DIR [--seed N]

Presets (total bytes, files, folders below the root):
  full   300 MB, 3,200 files, 267 folders  the figures of the benchmark
  quick    8 MB,   128 files,  12 folders  the same mix, small enough for a smoke run
  tiny     1 MB,    32 files,   6 folders  the small package of start-up and memory

and the trees of many small files, shaped like an application's modules: folders of 100
text files of 10 to 400 bytes each, 50 folders at the top and the rest one level below them:
  small        2,000 folders, 200,000 files (about 40 MB)
  small-stub   1,000 folders, 100,000 files: the stub's run under Wine
  small-quick    200 folders,  20,000 files: the smoke run of both

The mix: one file of a third of the total (a data pack: structured binary with stretches of
random bytes), then text (sources, logs, help: very compressible), binaries (executables
and tables: partly compressible), and already-compressed data (random bytes: cabinets,
pictures). Sizes follow a heavy tail, from a few hundred bytes to a few megabytes.

Everything comes from integer arithmetic on seeded generators, one per file, so the same
seed gives the same names, bytes and modification times on every machine. Times are whole
even seconds in local time, as a package stores them.

A finished corpus is recognised by OUT_DIR.key, which holds the generator's version and the
preset's numbers; the folder is reused when the key matches and made afresh otherwise.
"""
import argparse
import array
import calendar
import os
import random
import shutil
import sys
import time

VERSION = 1  # bump whenever the bytes a seed gives change

PRESETS = {
    "full": (300 * 1024 * 1024, 3200, 267),
    "quick": (8 * 1024 * 1024, 128, 12),
    "tiny": (1024 * 1024, 32, 6),
}
# Folders, files in each folder, smallest and largest file.
SMALL_PRESETS = {
    "small": (2000, 100, 10, 400),
    "small-stub": (1000, 100, 10, 400),
    "small-quick": (200, 100, 10, 400),
}
SMALL_TOP_FOLDERS = 50
SMALL_EXTS = ["js", "json", "md", "txt", "py", "h", "css", "map"]

FOLDER_STEMS = ["bin", "lib", "res", "data", "docs", "help", "locale", "plugins", "drivers",
                "fonts", "images", "sounds", "templates", "samples", "system", "tools", "redist",
                "modules", "config", "scripts", "themes", "icons", "lang", "support"]
TEXT_EXTS = [".txt", ".ini", ".xml", ".htm", ".inf", ".log", ".cfg", ".csv", ".js", ".h"]
BINARY_EXTS = [".dll", ".exe", ".ocx", ".sys", ".dat", ".bin", ".res", ".tlb"]
PACKED_EXTS = [".cab", ".jpg", ".png", ".zip", ".mp3", ".7z", ".gz", ".ogg"]
WORDS = ("the of and to in is that for it as with was on be by this are or an from at which "
         "setup install program file folder version windows system error user data value "
         "configuration default option select directory license agreement copyright "
         "registry component update service driver printer network display device font "
         "instalacao arquivo pasta sistema programa usuario configuracao versao licenca "
         "0 1 2 3 10 100 255 1024 4096 65536 true false null none yes no").split()


def file_rng(seed, *parts):
    # One generator per item, keyed by integers only, so generation order does not matter.
    key = seed
    for p in parts:
        key = (key * 1000003 + p) & 0xFFFFFFFFFFFF
    return random.Random(key)


def text_bytes(rng, size):
    # Lines of words from a pool of ready-made lines: compresses like real text (about 1:4).
    pool = []
    for _ in range(512):
        n = rng.randrange(3, 14)
        line = " ".join(rng.choice(WORDS) for _ in range(n))
        if rng.randrange(4) == 0:
            line = f"{rng.choice(WORDS)}={rng.randrange(100000)}"
        pool.append(line.encode("ascii") + b"\r\n")
    out = bytearray()
    while len(out) < size:
        out += b"".join(rng.choices(pool, k=256))
    return bytes(out[:size])


# Bytes with the skewed distribution of machine code: a few common values, many rare ones.
CODE_TABLE = bytes(([0x00] * 40 + [0xFF] * 12 + [0x8B] * 10 + [0x48] * 10 + [0x89] * 8 +
                    [0xE8] * 6 + [0x0F] * 6 + [0x83] * 6 + [0xC3] * 4 + [0x74] * 4 +
                    [0x75] * 4 + [0x24] * 4 + [0x45] * 4 + [0x4C] * 4 + list(range(1, 135)))[:256])


def binary_bytes(rng, size):
    # Pages of an executable: code-like bytes, tables of growing integers, zero padding,
    # and now and then a stretch of random data (resources that were compressed already).
    out = bytearray()
    while len(out) < size:
        kind = rng.randrange(10)
        page = rng.randrange(1, 17) * 4096
        if kind < 5:
            out += rng.randbytes(page).translate(CODE_TABLE)
        elif kind < 7:
            start, step = rng.randrange(1 << 24), rng.randrange(1, 64)
            out += array.array("I", range(start, start + step * (page // 4), step)).tobytes()
        elif kind < 8:
            out += bytes(page)
        else:
            out += rng.randbytes(page)
    return bytes(out[:size])


def packed_bytes(rng, size):
    return rng.randbytes(size)


def big_pack_bytes(rng, size):
    # The data pack: half structured binary, half random, in stretches of 1 MiB.
    out = bytearray()
    stretch = 1 << 20
    while len(out) < size:
        if rng.randrange(2):
            out += binary_bytes(rng, stretch)
        else:
            out += rng.randbytes(stretch)
    return bytes(out[:size])


def heavy_tail_sizes(rng, count, total):
    # Sizes of 2^(k/4) bytes times a small factor, k from 32 to 88 (256 bytes to 4 MiB),
    # with small files far more frequent; then scaled to give exactly `total`.
    raw = []
    for _ in range(count):
        k = 32 + min(rng.randrange(57), rng.randrange(57), rng.randrange(57))
        raw.append(((1 << (k // 4)) * (4 + k % 4)) // 4 + rng.randrange(512))
    scale_num, scale_den = total, sum(raw)
    sizes = [max(1, r * scale_num // scale_den) for r in raw]
    sizes[0] += total - sum(sizes)
    return sizes


def make_folders(rng, count):
    # Folders below the root, parents before children, at most five levels deep, every name
    # unique among its siblings whatever the case.
    folders = []
    for i in range(count):
        candidates = [f for f in folders if f.count("/") < 4]
        parent = "" if not folders or rng.randrange(5) == 0 else rng.choice(candidates)
        name = f"{rng.choice(FOLDER_STEMS)}{i:03d}" if i >= len(FOLDER_STEMS) else FOLDER_STEMS[i]
        folders.append(f"{parent}/{name}" if parent else name)
    return folders


def dos_even_time(rng):
    # A local time from 2018 to 2024 with even seconds (the package's two-second grain).
    # Counted in UTC, so the files' times do not depend on the machine's time zone.
    return calendar.timegm((2018 + rng.randrange(7), 1 + rng.randrange(12),
                            1 + rng.randrange(28), rng.randrange(24), rng.randrange(60),
                            2 * rng.randrange(30), 0, 0, 0))


def generate(preset, out_dir, seed):
    total, files, folder_count = PRESETS[preset]
    rng = file_rng(seed, 1)
    folders = make_folders(rng, folder_count)
    big = total // 3
    sizes = heavy_tail_sizes(file_rng(seed, 2), files - 1, total - big)
    kinds = []
    for i in range(files - 1):
        roll = file_rng(seed, 3, i).randrange(100)
        kinds.append("text" if roll < 30 else "binary" if roll < 75 else "packed")

    tmp = out_dir + ".partial"
    shutil.rmtree(tmp, ignore_errors=True)
    os.makedirs(tmp)
    for f in folders:
        os.makedirs(os.path.join(tmp, f), exist_ok=True)
    places = [""] + folders
    used = set()
    written = {"text": 0, "binary": 0, "packed": 0, "pack": 0}

    def place_file(rel, data, r):
        path = os.path.join(tmp, rel)
        with open(path, "wb") as out:
            out.write(data)
        stamp = dos_even_time(r)
        os.utime(path, (stamp, stamp))

    r = file_rng(seed, 4)
    big_name = f"{folders[3]}/core.pak"
    place_file(big_name, big_pack_bytes(r, big), r)
    written["pack"] += big
    used.add(big_name.lower())
    for i, (size, kind) in enumerate(zip(sizes, kinds)):
        r = file_rng(seed, 5, i)
        folder = places[r.randrange(len(places))]
        ext = r.choice({"text": TEXT_EXTS, "binary": BINARY_EXTS, "packed": PACKED_EXTS}[kind])
        stem = r.choice(WORDS[:40])
        rel = f"{folder}/{stem}{i:04d}{ext}" if folder else f"{stem}{i:04d}{ext}"
        assert rel.lower() not in used
        used.add(rel.lower())
        maker = {"text": text_bytes, "binary": binary_bytes, "packed": packed_bytes}[kind]
        place_file(rel, maker(r, size), r)
        written[kind] += size
    for f in reversed(folders):
        stamp = dos_even_time(file_rng(seed, 6, len(f)))
        os.utime(os.path.join(tmp, f), (stamp, stamp))
    shutil.rmtree(out_dir, ignore_errors=True)
    os.rename(tmp, out_dir)
    return written


def generate_small(preset, out_dir, seed):
    folder_count, per_folder, smallest, largest = SMALL_PRESETS[preset]
    # One pool of text lines for every file: the files differ by where they start in it and
    # how long they are, so that making 200,000 of them stays a matter of seconds.
    pool = text_bytes(file_rng(seed, 7), 1 << 20)
    tops = min(SMALL_TOP_FOLDERS, folder_count)
    folders = [f"pkg{i:02d}" for i in range(tops)]
    folders += [f"pkg{i % tops:02d}/mod{i:04d}" for i in range(tops, folder_count)]
    tmp = out_dir + ".partial"
    shutil.rmtree(tmp, ignore_errors=True)
    os.makedirs(tmp)
    total = 0
    for i, folder in enumerate(folders):
        place = os.path.join(tmp, folder)
        os.makedirs(place, exist_ok=True)
        r = file_rng(seed, 8, i)
        for j in range(per_folder):
            size = r.randrange(smallest, largest + 1)
            start = r.randrange(len(pool) - size)
            name = f"{r.choice(WORDS[:40])}{j:03d}.{r.choice(SMALL_EXTS)}"
            path = os.path.join(place, name)
            with open(path, "wb") as out:
                out.write(pool[start:start + size])
            stamp = dos_even_time(r)
            os.utime(path, (stamp, stamp))
            total += size
    for i, folder in reversed(list(enumerate(folders))):
        stamp = dos_even_time(file_rng(seed, 9, i))
        os.utime(os.path.join(tmp, folder), (stamp, stamp))
    shutil.rmtree(out_dir, ignore_errors=True)
    os.rename(tmp, out_dir)
    return folder_count * per_folder, folder_count, total


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("preset", choices=sorted(PRESETS) + sorted(SMALL_PRESETS))
    parser.add_argument("out_dir")
    parser.add_argument("--seed", type=int, default=20240601)
    args = parser.parse_args()
    out_dir = os.path.abspath(args.out_dir)
    if args.preset in SMALL_PRESETS:
        key = f"generator {VERSION} seed {args.seed} small files {SMALL_PRESETS[args.preset]}\n"
    else:
        total, files, folders = PRESETS[args.preset]
        key = f"generator {VERSION} seed {args.seed} bytes {total} files {files} folders {folders}\n"
    key_file = out_dir + ".key"
    if os.path.isdir(out_dir) and os.path.exists(key_file) and open(key_file).read() == key:
        print(f"corpus {args.preset}: reused {out_dir}")
        return 0
    started = time.monotonic()
    if os.path.exists(key_file):
        os.remove(key_file)
    if args.preset in SMALL_PRESETS:
        files, folders, total = generate_small(args.preset, out_dir, args.seed)
        with open(key_file, "w") as k:
            k.write(key)
        print(f"corpus {args.preset}: {files} files in {folders} folders, {total / 1048576:.1f} MB "
              f"of text in {time.monotonic() - started:.1f} s -> {out_dir}")
        return 0
    written = generate(args.preset, out_dir, args.seed)
    with open(key_file, "w") as k:
        k.write(key)
    mix = ", ".join(f"{kind} {n / 1048576:.1f} MB" for kind, n in written.items())
    print(f"corpus {args.preset}: {files} files in {folders} folders, {total / 1048576:.1f} MB "
          f"({mix}) in {time.monotonic() - started:.1f} s -> {out_dir}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
