#!/usr/bin/env python3
"""Runs the real packer's `pack --json`, `list --json` and `verify --json` on a package of
awkward names (quotes, accents, spaces, an apostrophe, a tab and a backslash in the title),
checks that `python3 -m json.tool` accepts the documents and that they hold the packed values.

usage: json_output.py --packer PATH
"""
import argparse
import hashlib
import json
import os
import subprocess
import sys
import tempfile
import time

# A zone west of UTC with no daylight saving, given as a POSIX rule so that no time zone
# database is needed: the package's times are local, and must not come out as UTC.
ZONE = "QST3"
MTIME = 1718032261  # 2024-06-10 15:11:01 UTC; the odd second goes down to the even one
# In the packer's order: the root's files, then each folder before its sub-folders, names by
# their UTF-8 bytes.
FILES = {
    "a\u00e7\u00e3o \u00e9 agora.txt": b"Instala\xc3\xa7\xc3\xa3o",
    "leia-me.txt": b"Leia-me\r\n",
    "pasta com espa\u00e7o/it's here.bin": bytes(range(256)),
    "pasta com espa\u00e7o/sub/setup.exe": b"MZ",
}
TITLE = 'Diga "ol\u00e1"\tagora \\ fim'


def fail(message):
    print("json_output: " + message, file=sys.stderr)
    sys.exit(1)


def expected_time():
    t = time.localtime(MTIME)
    second = t.tm_sec - t.tm_sec % 2
    iso = "%04d-%02d-%02dT%02d:%02d:%02d" % (t.tm_year, t.tm_mon, t.tm_mday, t.tm_hour, t.tm_min, second)
    raw = ((t.tm_year - 1980) << 25 | t.tm_mon << 21 | t.tm_mday << 16 |
           t.tm_hour << 11 | t.tm_min << 5 | second // 2)
    return iso, raw


def run_json(packer, args, env):
    """The command's stdout, after json.tool has accepted it, as Python values."""
    done = subprocess.run([packer] + args, capture_output=True, env=env)
    if done.returncode != 0:
        fail("%s exited with %d: %s" % (" ".join(args), done.returncode, done.stderr.decode()))
    if done.stderr:
        fail("%s wrote to stderr: %s" % (" ".join(args), done.stderr.decode()))
    tool = subprocess.run([sys.executable, "-m", "json.tool"], input=done.stdout, capture_output=True)
    if tool.returncode != 0:
        fail("json.tool refuses the output of %s: %s\n%s" %
             (" ".join(args), tool.stderr.decode(), done.stdout.decode(errors="replace")))
    return json.loads(done.stdout.decode("utf-8"))


def check(document, package, verify):
    iso, raw = expected_time()
    header = document["header"]
    want = {"title": TITLE, "defaultFolder": "Instala\u00e7\u00e3o\\",
            "program": "pasta com espa\u00e7o\\sub\\setup.exe", "waitForProgram": True,
            "requiredBytes": sum(len(b) for b in FILES.values()), "formatVersion": 2}
    for key, value in want.items():
        if header.get(key) != value:
            fail("header %s: %r, not %r" % (key, header.get(key), value))
    if document["package"] != package or document["codePage"] != 1252:
        fail("package or code page: %r %r" % (document["package"], document["codePage"]))
    layout = document["layout"]
    if not (0 < layout["headerOffset"] < layout["catalogueStart"] <= layout["catalogueEnd"]
            == layout["dataStart"] < layout["trailerStart"] == os.path.getsize(package) - 4):
        fail("layout does not hold together: %r" % layout)
    folders = ["pasta com espa\u00e7o\\", "pasta com espa\u00e7o\\sub\\"]
    if document["folders"] != folders:
        fail("folders: %r" % document["folders"])
    files = [(f["folder"] + f["name"]).replace("\\", "/") for f in document["files"]]
    if files != list(FILES):
        fail("files: %r" % files)
    for entry in document["files"]:
        path = (entry["folder"] + entry["name"]).replace("\\", "/")
        if entry["size"] != len(FILES[path]) or entry["time"] != iso or entry["dosTime"] != raw:
            fail("file %r: %r, expected size %d, time %s (%d)" % (path, entry, len(FILES[path]), iso, raw))
        if verify and entry.get("result") != "ok":
            fail("file %r not ok: %r" % (path, entry))
        if not verify and "result" in entry:
            fail("list gives a result: %r" % entry)
    if verify and (document.get("result") != "ok" or "error" in document):
        fail("package not ok: %r" % document.get("result"))


def check_pack(packed, listed, package):
    """pack --json names what list --json then finds in the package."""
    size = os.path.getsize(package)
    bytes_in = sum(len(b) for b in FILES.values())
    want = {"package": package, "codePage": 1252, "fileCount": len(FILES),
            "folderCount": len(listed["folders"]), "folders": listed["folders"],
            "bytesIn": bytes_in, "bytesOut": size, "language": listed["language"]}
    for key, value in want.items():
        if packed.get(key) != value:
            fail("pack --json %s: %r, not %r" % (key, packed.get(key), value))
    files = [{k: f[k] for k in ("folder", "name", "size")} for f in listed["files"]]
    if packed["files"] != files:
        fail("pack --json files: %r, list --json: %r" % (packed["files"], files))
    if abs(packed["ratio"] - size / bytes_in) > 0.0001:
        fail("pack --json ratio %r for %d of %d bytes" % (packed["ratio"], size, bytes_in))
    if not 0 <= packed["seconds"] < 600:
        fail("pack --json seconds: %r" % packed["seconds"])
    with open(package, "rb") as written:
        digest = hashlib.sha256(written.read()).hexdigest()
    if packed.get("sha256") != digest:
        fail("pack --json sha256 %r, the file's is %s" % (packed.get("sha256"), digest))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--packer", required=True)
    packer = os.path.abspath(parser.parse_args().packer)
    os.environ["TZ"] = ZONE
    time.tzset()
    env = dict(os.environ, TZ=ZONE)
    with tempfile.TemporaryDirectory(prefix="quillspan-json-") as work:
        root = os.path.join(work, "entrada")
        for path, data in FILES.items():
            full = os.path.join(root, *path.split("/"))
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "wb") as f:
                f.write(data)
            os.utime(full, (MTIME, MTIME))
        package = os.path.join(work, "pacote \"final\".exe")
        packed = run_json(packer, ["pack", root, "-o", package, "--title", TITLE,
                                   "--run", "pasta com espa\u00e7o/sub/setup.exe", "--wait",
                                   "--default-folder", "Instala\u00e7\u00e3o", "--json"], env)
        listed = run_json(packer, ["list", package, "--json"], env)
        check(listed, package, verify=False)
        check_pack(packed, listed, package)
        check(run_json(packer, ["verify", "--json", package], env), package, verify=True)
    print("json output: ok")


if __name__ == "__main__":
    main()
