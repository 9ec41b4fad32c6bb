#!/usr/bin/env python3
"""Runs every benchmark of Quillspan and prints each figure beside its baseline and target.

  run_benchmarks.py [--quick] [--rounds N] [--only NAME,...]

Run from the top of the source tree after `make build` (make bench does both), on an X
display (scripts/with-xvfb.sh gives one): the stub's figures are taken under Wine.

  pack       quillspan pack --level 9 against zip -r -9: time, size, same bytes every run;
             its peak memory with the large corpus against the 8 MB one
  native     quillspan extract against the bare inflate-and-write loop, unzip, tar xzf,
             7-Zip and a makeself archive, all extracting the same corpus
  startup    the stub from its start to its main window with the destination filled in,
             against a minimal Win32 window, both until they answer after their first
             paint (under Wine)
  stub       the stub from the press of "&Extrair!" to the success message, against the
             bare loop built for Windows; its peak working set with the large package and
             with a 1 MB one
  image      the stub's size
  dirtree    the folder tree benchmark (bench/dirtree_bench.cpp)
  smallfiles many small files (2,000 folders of 100 text files of 10 to 400 bytes):
             quillspan pack at its default level against tar czf and zip, quillspan
             extract against tar xzf, unzip and the bare loop, time and peak memory of each;
             the stub against the bare loop under Wine at 100,000 files

Every ratio comes from medians of runs interleaved in one go (A B A B ...), so that a busy
machine weighs on both sides alike. The figures go to build/bench/results.json and, as a
Markdown table, to build/bench/results.md. The exit status is 1 when a benchmark could not
run, never because a target was missed.
"""
import argparse
import datetime
import hashlib
import json
import os
import platform
import re
import shutil
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BUILD = os.path.join(ROOT, "build")
WORK = os.path.join(BUILD, "bench")
QUILLSPAN = os.path.join(BUILD, "native", "bin", "quillspan")
STUB = os.path.join(BUILD, "stub", "bin", "quillspan-stub.exe")
STUB_X86 = os.path.join(BUILD, "stub32", "bin", "quillspan-stub.exe")
# The figures are the x64 stub's, as before the packer carried two: its packages are the
# ones measured, and its image is the one held to the target.
QUILLSPAN_PACK = [QUILLSPAN, "pack", "--arch", "x64"]
WIN_BIN = os.path.join(BUILD, "win", "bin")
NATIVE_BARE = os.path.join(WORK, "native", "bin", "bare_extract")
WINE_RUN = os.path.join(ROOT, "cmake", "wine-run.sh")

STUB_IMAGE_TARGET = 160 * 1024
MB = 1024 * 1024


def log(text):
    print(text, flush=True)


def median(values):
    ordered = sorted(values)
    n = len(ordered)
    if n == 0:
        return None
    return ordered[n // 2] if n % 2 else (ordered[n // 2 - 1] + ordered[n // 2]) / 2


class Measured:
    """A finished child process: its wall time, CPU time (user and system, all its threads)
    and peak resident set."""

    def __init__(self, seconds, cpu_seconds, peak_rss, output):
        self.seconds, self.cpu_seconds = seconds, cpu_seconds
        self.peak_rss, self.output = peak_rss, output


GNU_TIME = "/usr/bin/time"


def run(command, cwd=None, check=True, timeout=1800, own_peak=False):
    """Runs a command, timing it from start to end; its own rusage gives the peak memory.

    That peak starts from this script's size: a child's peak resident set counts the memory
    it had between fork and exec, a copy of this Python process. With own_peak the command
    runs under GNU time, a small C program, and the peak is the one it reports: the
    command's own, or that of the largest process it waited for (tar's gzip)."""
    peak_file = None
    if own_peak:
        peak_file = tempfile.NamedTemporaryFile(prefix="peak-", delete=False)
        peak_file.close()
        command = [GNU_TIME, "-f", "%M", "-o", peak_file.name, *command]
    try:
        measured = run_timed(command, cwd, check, timeout)
        if peak_file:
            with open(peak_file.name) as f:
                measured.peak_rss = int(f.read().split()[-1]) * 1024  # GNU time says KiB
        return measured
    finally:
        if peak_file:
            os.remove(peak_file.name)


def run_timed(command, cwd, check, timeout):
    with tempfile.TemporaryFile() as sink:  # a file, not a pipe: a chatty child never blocks
        started = time.perf_counter()
        child = subprocess.Popen(command, cwd=cwd, stdout=sink, stderr=subprocess.STDOUT)
        deadline = time.monotonic() + timeout
        # wait4 gives this child's rusage alone (RUSAGE_CHILDREN would mix all of them).
        while True:
            pid, status, usage = os.wait4(child.pid, os.WNOHANG)
            if pid:
                break
            if time.monotonic() > deadline:
                child.kill()
                raise RuntimeError(f"timed out: {' '.join(command)}")
            time.sleep(0.002)
        seconds = time.perf_counter() - started
        child.returncode = os.waitstatus_to_exitcode(status)
        sink.seek(0)
        output = sink.read().decode("utf-8", "replace")
    if check and child.returncode != 0:
        raise RuntimeError(f"{' '.join(command)} failed ({child.returncode}):\n{output[-2000:]}")
    return Measured(seconds, usage.ru_utime + usage.ru_stime, usage.ru_maxrss * 1024, output)


def fresh(path):
    if os.path.lexists(path):
        if os.path.isdir(path) and not os.path.islink(path):
            # rm is several times faster than shutil.rmtree on a tree of 200,000 files.
            subprocess.run(["rm", "-rf", "--", path], check=True)
        else:
            os.remove(path)


def settle(path=None):
    """Untimed, between two timed runs: remove an output and write the disk cache back, so
    that one run does not pay for the last one's writes."""
    if path:
        fresh(path)
    os.sync()


def tree_size(path):
    files = size = 0
    for folder, _, names in os.walk(path):
        for name in names:
            files += 1
            size += os.path.getsize(os.path.join(folder, name))
    return files, size


def sha256(path):
    digest = hashlib.sha256()
    with open(path, "rb") as f:
        for block in iter(lambda: f.read(1 << 20), b""):
            digest.update(block)
    return digest.hexdigest()


def wine_path(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def wine(program, *args, timeout=1800):
    """Runs one of our Windows programs under Wine; returns its "result NAME VALUE" lines
    and shows the rest of what it said (the driver's timeline of a run)."""
    measured = run([WINE_RUN, os.path.join(WIN_BIN, program), *args], timeout=timeout)
    results = {}
    for line in measured.output.splitlines():
        parts = line.split()
        if len(parts) == 3 and parts[0] == "result":
            results.setdefault(parts[1], []).append(float(parts[2]))
        elif line.strip() and not line.startswith(("wine:", "X connection")):
            log("    " + line.strip())
    if any(line.startswith("error ") for line in measured.output.splitlines()):
        raise RuntimeError(f"{program} {' '.join(args)}:\n{measured.output[-2000:]}")
    return results


class Report:
    def __init__(self, mode):
        self.rows = []
        self.errors = []
        self.mode = mode

    def add(self, key, what, value, baseline=None, ratio=None, target=None, met=None,
            unit="", baseline_text=None, value_text=None, detail=None, digits=2):
        row = {"key": key, "what": what, "value": value, "unit": unit, "baseline": baseline,
               "ratio": ratio, "target": target, "met": met,
               "value_text": value_text or fmt(value, unit),
               "baseline_text": baseline_text if baseline_text is not None else
               (fmt(baseline, unit) if baseline is not None else ""),
               "ratio_text": f"{ratio:.{digits}f}x" if isinstance(ratio, (int, float))
               else (ratio or "")}
        if detail:
            row["detail"] = detail
        self.rows.append(row)
        verdict = "" if met is None else ("met" if met else "NOT met")
        ratio_text = row["ratio_text"]
        log(f"  => {what}: {row['value_text']}"
            + (f" | baseline {row['baseline_text']}" if row['baseline_text'] else "")
            + (f" | ratio {ratio_text}" if ratio_text else "")
            + (f" | target {target} {verdict}" if target else ""))


def fmt(value, unit):
    if value is None:
        return "-"
    if unit == "s":
        return f"{value:.2f} s"
    if unit == "ms":
        return f"{value:.0f} ms"
    if unit == "MB":
        return f"{value:.1f} MB"
    if unit == "bytes":
        return f"{value:,.0f} bytes"
    return f"{value}"


# ---------------------------------------------------------------------------------------
# The corpus and what is made from it before anything is timed


def make_corpus(preset):
    out = os.path.join(WORK, f"corpus-{preset}")
    run([sys.executable, os.path.join(ROOT, "bench", "make_corpus.py"), preset, out])
    with open(out + ".key") as key:
        return out, key.read().strip()


def header_offset(package):
    with open(package, "rb") as f:
        f.seek(-4, os.SEEK_END)
        return int.from_bytes(f.read(4), "little", signed=True)


def write_manifest(package, manifest):
    """The file list of a package, in payload order, from `quillspan list --json` (the text
    listing is worded in the user's language)."""
    document = json.loads(run([QUILLSPAN, "list", package, "--json"]).output)
    data_start = document["layout"]["dataStart"]
    # In catalogue order: each folder's record, then its files (the root's come first).
    folders = iter(document["folders"])
    lines, current = [], ""
    for f in document["files"]:
        while f["folder"] != current:
            current = next(folders)
            lines.append("D " + current.rstrip("\\"))
        lines.append(f"F {f['size']} {f['dosTime']} {f['folder']}{f['name']}")
    lines += ["D " + folder.rstrip("\\") for folder in folders]
    with open(manifest, "w", encoding="utf-8", newline="\n") as out:
        out.write(f"data-start {data_start}\n" + "\n".join(lines) + "\n")
    return len(document["files"])


def check_output(where, corpus_files, corpus_bytes, tool):
    files, size = tree_size(where)
    if (files, size) != (corpus_files, corpus_bytes):
        raise RuntimeError(f"{tool} extracted {files} files, {size} bytes; the corpus has "
                           f"{corpus_files} files, {corpus_bytes} bytes")


# ---------------------------------------------------------------------------------------
# The benchmarks


def bench_pack(report, corpus, rounds, package_out):
    log(f"\n[pack] quillspan pack --level 9 against zip -r -9, {rounds} rounds interleaved")
    packs = os.path.join(WORK, "packs")
    os.makedirs(packs, exist_ok=True)
    ours, zips, peaks, digests = [], [], [], set()
    ours_cpu, zips_cpu = [], []
    ours_size = zip_size = None
    for r in range(rounds):
        package = os.path.join(packs, f"pack-{r % 2}.exe")
        settle(package)
        m = run([*QUILLSPAN_PACK, corpus, "-o", package, "--title", "Quillspan bench",
                 "--level", "9"])
        ours.append(m.seconds)
        ours_cpu.append(m.cpu_seconds)
        peaks.append(m.peak_rss)
        digests.add(sha256(package))
        ours_size = os.path.getsize(package) - header_offset(package)
        archive = os.path.join(packs, "corpus.zip")
        settle(archive)
        m = run(["zip", "-r", "-9", "-q", archive, "."], cwd=corpus)
        zips.append(m.seconds)
        zips_cpu.append(m.cpu_seconds)
        zip_size = os.path.getsize(archive)
        log(f"  round {r + 1}: quillspan {ours[-1]:.2f} s, zip {zips[-1]:.2f} s")
    shutil.copyfile(package, package_out)
    t_ours, t_zip = median(ours), median(zips)
    report.add("pack_time", "quillspan pack --level 9: time", t_ours, t_zip, t_ours / t_zip,
               "<= 0.55x", t_ours / t_zip <= 0.55, unit="s",
               baseline_text=f"zip -r -9: {t_zip:.2f} s",
               detail={"samples": ours, "baseline_samples": zips})
    # The wall-time ratio can only show the threads' gain on cores that are free: the kernel
    # shares the CPU between sessions (autogroup), so on a machine busy with other sessions'
    # work a process of several threads gets no more than one of a single thread. The CPU
    # time says how much work each side did, whatever the load.
    c_ours, c_zip = median(ours_cpu), median(zips_cpu)
    report.add("pack_cpu", "quillspan pack --level 9: CPU time, all threads", c_ours, c_zip,
               c_ours / c_zip, unit="s", baseline_text=f"zip -r -9: {c_zip:.2f} s",
               detail={"samples": ours_cpu, "baseline_samples": zips_cpu})
    report.add("pack_size", "quillspan pack --level 9: payload", ours_size / MB, zip_size / MB,
               ours_size / zip_size, "<= 1.0x", ours_size <= zip_size, unit="MB",
               baseline_text=f"zip -r -9: {zip_size / MB:.1f} MB",
               detail={"payload_bytes": ours_size, "zip_bytes": zip_size}, digits=3)
    report.add("pack_identical", "quillspan pack: identical bytes on every run",
               "yes" if len(digests) == 1 else "no",
               target="identical", met=len(digests) == 1,
               value_text=f"{'yes' if len(digests) == 1 else 'no'} ({rounds} packs, "
                          f"{len(digests)} distinct)")
    # Against the 8 MB corpus rather than the 1 MB one: 8 MB is enough to fill every block
    # in flight, so what is left of the difference is what grows with the input (the
    # catalogue's names, a few hundred bytes a file).
    small, _ = make_corpus("quick")
    small_peaks = []
    for r in range(rounds):
        package = os.path.join(packs, "pack-small.exe")
        settle(package)
        small_peaks.append(run([*QUILLSPAN_PACK, small, "-o", package, "--title",
                                "Quillspan bench (8 MB)", "--level", "9"]).peak_rss)
    large, small_peak = max(peaks) / MB, max(small_peaks) / MB
    report.add("pack_peak_memory", "quillspan pack --level 9: peak memory (RSS), large corpus "
               "against the 8 MB one", large, small_peak, f"{large - small_peak:+.1f} MB",
               "does not grow with input (<= +8 MB)", large - small_peak <= 8.0, unit="MB",
               baseline_text=f"{small_peak:.1f} MB (8 MB corpus)",
               detail={"samples_bytes": peaks, "baseline_samples_bytes": small_peaks})


def prepare_archives(corpus, corpus_key):
    """The other tools' archives of the corpus, made once and kept while the corpus is."""
    folder = os.path.join(WORK, "archives", os.path.basename(corpus))
    stamp = os.path.join(folder, "key")
    if os.path.exists(stamp) and open(stamp).read() == corpus_key:
        return folder
    log("  preparing the archives of unzip, tar, 7-Zip and makeself (once per corpus)")
    fresh(folder)
    os.makedirs(folder)
    run(["zip", "-r", "-q", os.path.join(folder, "corpus.zip"), "."], cwd=corpus)
    run(["tar", "czf", os.path.join(folder, "corpus.tar.gz"), "."], cwd=corpus)
    run(["7z", "a", "-bso0", "-bsp0", os.path.join(folder, "corpus.7z"), "."], cwd=corpus)
    run(["makeself", "--quiet", "--nox11", corpus, os.path.join(folder, "corpus.run"),
         "Quillspan bench", "true"])
    with open(stamp, "w") as f:
        f.write(corpus_key)
    return folder


def bench_native(report, corpus, corpus_key, package, manifest, rounds):
    log(f"\n[native] extracting the same corpus, {rounds} rounds interleaved")
    archives = prepare_archives(corpus, corpus_key)
    out = os.path.join(WORK, "out-native")
    corpus_files, corpus_bytes = tree_size(corpus)
    tools = {
        "quillspan extract": lambda d: [QUILLSPAN, "extract", package, d],
        "bare loop": lambda d: [NATIVE_BARE, manifest, package, d],
        "unzip": lambda d: ["unzip", "-q", os.path.join(archives, "corpus.zip"), "-d", d],
        "tar xzf": lambda d: ["tar", "xzf", os.path.join(archives, "corpus.tar.gz"), "-C", d],
        "7z x": lambda d: ["7z", "x", "-y", "-bso0", "-bsp0", f"-o{d}",
                           os.path.join(archives, "corpus.7z")],
        "makeself": lambda d: ["sh", os.path.join(archives, "corpus.run"), "--quiet", "--nox11",
                               "--noexec", "--noprogress", "--target", d],
    }
    needs_folder = {"tar xzf"}
    times = {name: [] for name in tools}
    for r in range(rounds):
        for name, command in tools.items():
            settle(out)
            if name in needs_folder:
                os.makedirs(out)
            m = run(command(out))
            times[name].append(m.seconds)
            if r == 0:
                check_output(out, corpus_files, corpus_bytes, name)
        log("  round %d: %s" % (r + 1, ", ".join(f"{n} {t[-1]:.2f} s" for n, t in times.items())))
    settle(out)
    ours = median(times["quillspan extract"])
    bare = median(times["bare loop"])
    others = {n: median(t) for n, t in times.items() if n not in ("quillspan extract", "bare loop")}
    report.add("native_extract", "quillspan extract, native", ours, bare, ours / bare, "<= 0.8x",
               ours / bare <= 0.8, unit="s", baseline_text=f"bare native loop {bare:.2f} s",
               detail={"samples": times})
    for name, t in others.items():
        report.add(f"native_vs_{name.split()[0]}", f"quillspan extract against {name}", ours, t,
                   ours / t, "< 1.0x", ours < t, unit="s", baseline_text=f"{name} {t:.2f} s")


def bench_startup(report, tiny_package, rounds):
    log(f"\n[startup] stub (1 MB package) against a minimal window, {rounds} rounds "
        "interleaved, under Wine")
    results = wine("stub_bench.exe", "startup", str(rounds), wine_path(tiny_package),
                   wine_path(os.path.join(WIN_BIN, "first_window.exe")))
    stub, window = results["stub_startup_ms"], results["window_startup_ms"]
    log("  stub: " + ", ".join(f"{v:.0f}" for v in stub) + " ms; window: " +
        ", ".join(f"{v:.0f}" for v in window) + " ms")
    s, w = median(stub), median(window)
    report.add("stub_startup", "Stub: start to main window with the temporary folder selected",
               s, w, s / w, "<= 1.5x", s / w <= 1.5, unit="ms",
               baseline_text=f"minimal Win32 window to its first paint {w:.0f} ms",
               detail={"samples": stub, "baseline_samples": window})


def bench_stub(report, package, tiny_package, manifest, rounds, corpus):
    log(f"\n[stub] \"&Extrair!\" to message 33 against the bare loop under Wine, {rounds} rounds "
        "interleaved")
    out = os.path.join(WORK, "out-wine")
    corpus_files, corpus_bytes = tree_size(corpus)
    stub_ms, bare_ms, peaks, tiny_peaks = [], [], [], []
    for r in range(rounds):
        settle(out)
        res = wine("stub_bench.exe", "extract", wine_path(package), wine_path(out))
        stub_ms += res["stub_extract_ms"]
        peaks += res["stub_peak_working_set_bytes"]
        if r == 0:
            check_output(out, corpus_files, corpus_bytes, "the stub")
        settle(out)
        res = wine("stub_bench.exe", "run", wine_path(os.path.join(WIN_BIN, "bare_extract.exe")),
                   wine_path(manifest), wine_path(package), wine_path(out))
        bare_ms += res["run_ms"]
        if r == 0:
            check_output(out, corpus_files, corpus_bytes, "the bare loop under Wine")
        log(f"  round {r + 1}: stub {stub_ms[-1] / 1000:.2f} s (peak working set "
            f"{peaks[-1] / MB:.1f} MB), bare loop {bare_ms[-1] / 1000:.2f} s")
    for r in range(rounds):
        settle(out)
        res = wine("stub_bench.exe", "extract", wine_path(tiny_package), wine_path(out))
        tiny_peaks += res["stub_peak_working_set_bytes"]
    settle(out)
    s, b = median(stub_ms) / 1000, median(bare_ms) / 1000
    report.add("stub_extract", "Stub: press of \"&Extrair!\" to message 33", s, b, s / b,
               "<= 1.15x", s / b <= 1.15, unit="s", baseline_text=f"bare loop (Wine) {b:.2f} s",
               detail={"samples_ms": stub_ms, "baseline_samples_ms": bare_ms})
    large, tiny = median(peaks) / MB, median(tiny_peaks) / MB
    report.add("stub_peak_memory", "Stub: peak working set, large package against 1 MB package",
               large, tiny, f"{large - tiny:+.2f} MB", "<= +1 MB", large - tiny <= 1.0,
               unit="MB", value_text=f"{large:.1f} MB", baseline_text=f"{tiny:.1f} MB (1 MB package)",
               detail={"samples_bytes": peaks, "baseline_samples_bytes": tiny_peaks})


def bench_image(report):
    size = os.path.getsize(STUB)
    if os.path.exists(STUB_X86):
        log(f"\n[image] x64 stub {size:,} bytes; x86 stub {os.path.getsize(STUB_X86):,} bytes")
    report.add("stub_image", "Stub image", size, target=f"<= {STUB_IMAGE_TARGET:,} bytes",
               met=size <= STUB_IMAGE_TARGET, unit="bytes")


def bench_dirtree(report):
    log("\n[dirtree] the folder tree benchmark, under Wine")
    output = run([WINE_RUN, os.path.join(WIN_BIN, "dirtree_bench.exe")], timeout=1800).output
    for line in output.splitlines():
        if not line.startswith(("wine:", "X connection")):  # Wine's own chatter
            log("  | " + line)
    expansion = re.search(r"tree expansion \(painted\)\s+([\d.]+) ms\s+([\d.]+)x", output)
    listing = re.search(r"FindFirstFileW listing\s+([\d.]+) ms", output)
    select = re.search(r"SelectPath \(painted\)\s+([\d.]+) ms\s+([\d.]+)x", output)
    one_by_one = re.search(r"expansions one by one\s+([\d.]+) ms", output)
    if not (expansion and listing and select and one_by_one):
        raise RuntimeError("dirtree_bench printed no figures that could be read")
    ratio = float(expansion.group(2))
    report.add("dirtree_expansion", "Folder tree: expanding 10,000 entries",
               float(expansion.group(1)), float(listing.group(1)), ratio, "<= 3x", ratio <= 3,
               unit="ms", baseline_text=f"bare listing {float(listing.group(1)):.0f} ms")
    ratio = float(select.group(2))
    report.add("dirtree_select_path", "Folder tree: SelectPath five levels deep",
               float(select.group(1)), float(one_by_one.group(1)), ratio, "<= 2x", ratio <= 2,
               unit="ms", baseline_text=f"the expansions it needs {float(one_by_one.group(1)):.0f} ms")


SMALL_PACK_TARGET = 1.0        # quillspan pack at its default level against tar czf
SMALL_PACK_PEAK_MB = 64
SMALL_EXTRACT_TARGET = 0.8     # quillspan extract against tar xzf
SMALL_EXTRACT_PEAK_MB = 32
SMALL_STUB_TARGET = 1.05       # the stub against the bare loop, both under Wine


def side_by_side(title, figures):
    """Prints one comparison as a table: each tool's median time and largest peak memory."""
    log(f"  {title}:")
    for name, (seconds, peaks) in figures.items():
        log(f"    {name:<22} {median(seconds):7.2f} s   {max(peaks) / MB:7.1f} MB peak")


def interleave(tools, rounds, before, after):
    """Runs each tool once per round, in turn: before(name) untimed ahead of each run gives
    its working folder, after(name, round) looks at what it made. Returns {name: (seconds,
    peak bytes)}; the peak is of the tool and every process it waited for (tar's gzip)."""
    figures = {name: ([], []) for name in tools}
    for r in range(rounds):
        for name, command in tools.items():
            m = run(command, cwd=before(name), own_peak=True)
            figures[name][0].append(m.seconds)
            figures[name][1].append(m.peak_rss)
            after(name, r)
        log("  round %d: %s" % (r + 1, ", ".join(
            f"{n} {t[-1]:.2f} s" for n, (t, _) in figures.items())))
    return figures


def bench_small_files(report, quick, rounds, stub_rounds):
    preset = "small-quick" if quick else "small"
    corpus, corpus_key = make_corpus(preset)
    corpus_files, corpus_bytes = tree_size(corpus)
    work = os.path.join(WORK, "small")
    os.makedirs(work, exist_ok=True)
    package = os.path.join(work, "package.exe")
    tarball = os.path.join(work, "corpus.tar.gz")
    archive = os.path.join(work, "corpus.zip")
    log(f"\n[smallfiles] {corpus_files:,} files of {corpus_bytes / MB:.1f} MB: pack, "
        f"{rounds} rounds interleaved")

    # pack: each tool writes its archive afresh; quillspan at its default level, tar with
    # gzip's default (-6) on one thread, zip with its default (-6).
    outputs = {"quillspan pack": package, "tar czf": tarball, "zip -r": archive}
    pack_tools = {
        "quillspan pack": [*QUILLSPAN_PACK, corpus, "-o", package, "--title", "Quillspan bench"],
        "tar czf": ["tar", "czf", tarball, "."],
        "zip -r": ["zip", "-r", "-q", archive, "."],
    }
    digests = set()

    def before_pack(name):
        settle(outputs[name])
        return corpus

    def after_pack(name, _):
        if name == "quillspan pack":
            digests.add(sha256(package))

    figures = interleave(pack_tools, rounds, before_pack, after_pack)
    side_by_side("pack", figures)
    ours, ours_peak = median(figures["quillspan pack"][0]), max(figures["quillspan pack"][1])
    tar, tar_peak = median(figures["tar czf"][0]), max(figures["tar czf"][1])
    zip_, zip_peak = median(figures["zip -r"][0]), max(figures["zip -r"][1])
    report.add("small_pack_time", f"Many small files ({corpus_files:,}): quillspan pack, default "
               "level", ours, tar, ours / tar, f"<= {SMALL_PACK_TARGET}x tar czf",
               ours / tar <= SMALL_PACK_TARGET, unit="s",
               baseline_text=f"tar czf {tar:.2f} s ({tar_peak / MB:.1f} MB peak)",
               detail={"samples": figures["quillspan pack"][0], "baseline_samples":
                       figures["tar czf"][0], "files": corpus_files, "bytes": corpus_bytes})
    report.add("small_pack_vs_zip", "Many small files: quillspan pack against zip -r",
               ours, zip_, ours / zip_, unit="s",
               baseline_text=f"zip -r {zip_:.2f} s ({zip_peak / MB:.1f} MB peak)",
               detail={"baseline_samples": figures["zip -r"][0]})
    report.add("small_pack_peak_memory", "Many small files: quillspan pack, peak memory (RSS)",
               ours_peak / MB, tar_peak / MB, None, f"<= {SMALL_PACK_PEAK_MB} MB",
               ours_peak / MB <= SMALL_PACK_PEAK_MB, unit="MB",
               baseline_text=f"tar czf {tar_peak / MB:.1f} MB, zip {zip_peak / MB:.1f} MB",
               detail={"samples_bytes": figures["quillspan pack"][1]})
    report.add("small_pack_identical", "Many small files: quillspan pack, identical bytes",
               "yes" if len(digests) == 1 else "no", target="identical", met=len(digests) == 1,
               value_text=f"{'yes' if len(digests) == 1 else 'no'} ({rounds} packs, "
                          f"{len(digests)} distinct)")

    # extract: into a folder that does not exist yet (tar's is made just before it runs).
    manifest = os.path.join(work, "manifest.txt")
    write_manifest(package, manifest)
    out = os.path.join(work, "out")
    extract_tools = {
        "quillspan extract": [QUILLSPAN, "extract", package, out],
        "tar xzf": ["tar", "xzf", tarball, "-C", out],
        "unzip": ["unzip", "-q", archive, "-d", out],
        "bare loop": [NATIVE_BARE, manifest, package, out],
    }

    def before_extract(name):
        settle(out)
        if name == "tar xzf":
            os.makedirs(out)
        return None

    log(f"  extract, {rounds} rounds interleaved")
    def after_extract(name, r):
        if r == 0:
            check_output(out, corpus_files, corpus_bytes, name)

    figures = interleave(extract_tools, rounds, before_extract, after_extract)
    settle(out)
    side_by_side("extract", figures)
    ours, ours_peak = median(figures["quillspan extract"][0]), max(figures["quillspan extract"][1])
    tar, tar_peak = median(figures["tar xzf"][0]), max(figures["tar xzf"][1])
    bare, bare_peak = median(figures["bare loop"][0]), max(figures["bare loop"][1])
    unzip, unzip_peak = median(figures["unzip"][0]), max(figures["unzip"][1])
    report.add("small_extract_time", f"Many small files ({corpus_files:,}): quillspan extract",
               ours, tar, ours / tar, f"<= {SMALL_EXTRACT_TARGET}x tar xzf",
               ours / tar <= SMALL_EXTRACT_TARGET, unit="s",
               baseline_text=f"tar xzf {tar:.2f} s ({tar_peak / MB:.1f} MB peak)",
               detail={"samples": figures["quillspan extract"][0],
                       "baseline_samples": figures["tar xzf"][0]})
    report.add("small_extract_vs_bare", "Many small files: quillspan extract against the bare "
               "loop", ours, bare, ours / bare, unit="s",
               baseline_text=f"bare native loop {bare:.2f} s ({bare_peak / MB:.1f} MB peak)",
               detail={"baseline_samples": figures["bare loop"][0]})
    report.add("small_extract_vs_unzip", "Many small files: quillspan extract against unzip",
               ours, unzip, ours / unzip, unit="s",
               baseline_text=f"unzip {unzip:.2f} s ({unzip_peak / MB:.1f} MB peak)",
               detail={"baseline_samples": figures["unzip"][0]})
    report.add("small_extract_peak_memory", "Many small files: quillspan extract, peak memory "
               "(RSS)", ours_peak / MB, tar_peak / MB, None, f"<= {SMALL_EXTRACT_PEAK_MB} MB",
               ours_peak / MB <= SMALL_EXTRACT_PEAK_MB, unit="MB",
               baseline_text=f"tar xzf {tar_peak / MB:.1f} MB, bare loop {bare_peak / MB:.1f} MB",
               detail={"samples_bytes": figures["quillspan extract"][1]})

    # The stub under Wine, on a tree of 100,000 files (the quick run reuses its 20,000).
    stub_corpus = corpus if quick else make_corpus("small-stub")[0]
    stub_files, stub_bytes = tree_size(stub_corpus)
    stub_package = os.path.join(work, "package-stub.exe")
    stub_manifest = os.path.join(work, "manifest-stub.txt")
    if stub_corpus == corpus:
        shutil.copyfile(package, stub_package)
    else:
        run([*QUILLSPAN_PACK, stub_corpus, "-o", stub_package, "--title", "Quillspan bench"])
    write_manifest(stub_package, stub_manifest)
    log(f"  the stub under Wine, {stub_files:,} files, {stub_rounds} rounds interleaved")
    out = os.path.join(work, "out-wine")
    stub_ms, bare_ms = [], []
    for r in range(stub_rounds):
        settle(out)
        stub_ms += wine("stub_bench.exe", "extract", wine_path(stub_package),
                        wine_path(out))["stub_extract_ms"]
        if r == 0:
            check_output(out, stub_files, stub_bytes, "the stub")
        settle(out)
        bare_ms += wine("stub_bench.exe", "run", wine_path(os.path.join(WIN_BIN,
                        "bare_extract.exe")), wine_path(stub_manifest), wine_path(stub_package),
                        wine_path(out))["run_ms"]
        if r == 0:
            check_output(out, stub_files, stub_bytes, "the bare loop under Wine")
        log(f"  round {r + 1}: stub {stub_ms[-1] / 1000:.2f} s, bare loop "
            f"{bare_ms[-1] / 1000:.2f} s")
    settle(out)
    s, b = median(stub_ms) / 1000, median(bare_ms) / 1000
    report.add("small_stub_extract", f"Many small files ({stub_files:,}): the stub under Wine",
               s, b, s / b, f"<= {SMALL_STUB_TARGET}x", s / b <= SMALL_STUB_TARGET, unit="s",
               baseline_text=f"bare loop (Wine) {b:.2f} s",
               detail={"samples_ms": stub_ms, "baseline_samples_ms": bare_ms})


# ---------------------------------------------------------------------------------------


def machine():
    cpu = platform.processor()
    try:
        with open("/proc/cpuinfo") as f:
            names = [l.split(":", 1)[1].strip() for l in f if l.startswith("model name")]
            if names:
                cpu = names[0]
    except OSError:
        pass
    with open("/proc/meminfo") as f:
        memory = int(f.readline().split()[1]) // 1024
    return {"cpu": cpu, "cores": os.cpu_count(), "memory_mb": memory,
            "system": f"{platform.system()} {platform.release()}",
            "wine": subprocess.run(["wine", "--version"], capture_output=True,
                                   text=True).stdout.strip()}


def write_results(report, info):
    # results.json is the latest run; results-full.json and results-quick.json keep the last
    # of each kind, so that a smoke run does not overwrite the figures of a full one.
    path = os.path.join(WORK, "results.json")
    for name in ("results.json", f"results-{info['mode']}.json"):
        with open(os.path.join(WORK, name), "w") as f:
            json.dump({**info, "figures": report.rows, "errors": report.errors}, f, indent=2)
    lines = ["| What | Quillspan | Baseline | Ratio | Target | Met |", "|---|---|---|---|---|---|"]
    for row in report.rows:
        ratio = row["ratio_text"]
        met = "" if row["met"] is None else ("yes" if row["met"] else "**no**")
        lines.append(f"| {row['what']} | {row['value_text']} | {row['baseline_text']} | {ratio} "
                     f"| {row['target'] or ''} | {met} |")
    with open(os.path.join(WORK, "results.md"), "w") as f:
        f.write("\n".join(lines) + "\n")
    return path, lines


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--quick", action="store_true",
                        help="the quick corpus (8 MB) and two rounds: a smoke run")
    parser.add_argument("--rounds", type=int, help="rounds of each interleaved comparison")
    parser.add_argument("--only", help="comma-separated: pack,native,startup,stub,image,dirtree,"
                        "smallfiles")
    args = parser.parse_args()
    selected = set((args.only or "pack,native,startup,stub,image,dirtree,smallfiles").split(","))
    preset = "quick" if args.quick else "full"
    # Three rounds of the large runs keep a full run near twenty minutes on a busy machine.
    # The stub's runs are short and swing most from round to round (writes under Wine, and
    # the machine's other work): more rounds steady their medians.
    rounds = args.rounds or (2 if args.quick else 3)
    stub_rounds = args.rounds or (2 if args.quick else 5)
    startup_rounds = args.rounds or (3 if args.quick else 15)
    os.makedirs(WORK, exist_ok=True)
    for needed in (QUILLSPAN, STUB, NATIVE_BARE, WINE_RUN, GNU_TIME):
        if not os.path.exists(needed):
            sys.exit(f"missing {needed}: run `make bench`, which builds it first")

    started = datetime.datetime.now(datetime.timezone.utc)
    info = {"date": started.strftime("%Y-%m-%d %H:%M UTC"), "mode": preset, "rounds": rounds,
            "stub_rounds": stub_rounds, "startup_rounds": startup_rounds, "machine": machine(),
            "load_average_at_start": os.getloadavg()}
    log(f"Quillspan benchmarks, {preset} corpus, {info['date']}; load average "
        f"{info['load_average_at_start'][0]:.1f} on {os.cpu_count()} cores")
    report = Report(preset)

    corpus, corpus_key = make_corpus(preset)
    tiny, _ = make_corpus("tiny")
    package = os.path.join(WORK, f"package-{preset}.exe")
    tiny_package = os.path.join(WORK, "package-tiny.exe")
    manifest = os.path.join(WORK, f"manifest-{preset}.txt")

    def attempt(name, action):
        if name not in selected:
            return
        try:
            action()
        except Exception as error:  # one benchmark failing leaves the others to run
            report.errors.append(f"{name}: {error}")
            log(f"  !! {name} failed: {error}")

    # The package of the extraction benchmarks is the one the pack benchmark makes.
    attempt("pack", lambda: bench_pack(report, corpus, rounds, package))
    if selected & {"native", "startup", "stub"}:
        if not os.path.exists(package):
            run([*QUILLSPAN_PACK, corpus, "-o", package, "--title", "Quillspan bench",
                 "--level", "9"])
        run([*QUILLSPAN_PACK, tiny, "-o", tiny_package, "--title", "Quillspan bench (1 MB)",
             "--level", "9"])
        files = write_manifest(package, manifest)
        log(f"\npackage {os.path.getsize(package) / MB:.1f} MB with {files} files; "
            f"manifest {manifest}")

    attempt("native", lambda: bench_native(report, corpus, corpus_key, package, manifest, rounds))
    attempt("startup", lambda: bench_startup(report, tiny_package, startup_rounds))
    attempt("stub", lambda: bench_stub(report, package, tiny_package, manifest, stub_rounds,
                                       corpus))
    attempt("image", lambda: bench_image(report))
    attempt("dirtree", lambda: bench_dirtree(report))
    attempt("smallfiles", lambda: bench_small_files(report, args.quick, rounds,
                                                    args.rounds or (2 if args.quick else 3)))

    info["load_average_at_end"] = os.getloadavg()
    info["minutes"] = round((datetime.datetime.now(datetime.timezone.utc) - started)
                            .total_seconds() / 60, 1)
    path, lines = write_results(report, info)
    log(f"\nResults ({preset} corpus, medians; load average {info['load_average_at_start'][0]:.1f}"
        f" at start, {info['load_average_at_end'][0]:.1f} at end, {os.cpu_count()} cores):\n")
    for line in lines:
        log(line)
    log(f"\nwritten to {path} and {os.path.join(WORK, 'results.md')} "
        f"after {info['minutes']} minutes")
    for error in report.errors:
        log(f"failed: {error}")
    return 1 if report.errors else 0


if __name__ == "__main__":
    sys.exit(main())
