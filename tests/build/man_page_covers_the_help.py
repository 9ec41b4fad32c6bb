#!/usr/bin/env python3
"""man_page_covers_the_help.py MAN-PAGE QUILLSPAN: every command, option and exit status
that the packer's help prints is documented in the man page: each command in the synopsis
and with a subsection of its own, each of its options as an item of that subsection, each
exit status as an item of EXIT STATUS. An option added to the command line without its
man page entry fails here."""
import re
import subprocess
import sys

man_path, quillspan = sys.argv[1], sys.argv[2]


def help_text(*args):
    return subprocess.run([quillspan, *args, "--help"], check=True, capture_output=True,
                          text=True).stdout


def plain(roff_line):
    """A roff line as a reader sees its words: escaped dashes as dashes, no font changes."""
    return re.sub(r"\\f[BIRP]", "", roff_line.replace("\\-", "-"))


def sections(lines, macro):
    """{heading: lines} for each .SH or .SS heading."""
    found, current = {}, None
    for line in lines:
        if line.startswith(macro + " "):
            current = plain(line[len(macro) + 1:]).strip('"')
            found[current] = []
        elif current is not None:
            found[current].append(line)
    return found


def items(lines):
    """The text of every .TP and .TQ item tag: the line after the macro."""
    return [plain(lines[i + 1]) for i in range(len(lines) - 1) if lines[i] in (".TP", ".TQ")]


lines = open(man_path, encoding="utf-8").read().splitlines()
chapters = sections(lines, ".SH")
subsections = sections(lines, ".SS")
faults = []

general = help_text()
commands = re.findall(r"^  ([a-z]+) {2,}\S", general, re.MULTILINE)
statuses = re.findall(r"^  (\d+) {2,}\S", general, re.MULTILINE)
if not commands or not statuses:
    sys.exit(f"no commands or exit statuses found in the help:\n{general}")

synopsis = " ".join(plain(line) for line in chapters.get("SYNOPSIS", []))
for command in commands:
    if not re.search(rf"\.B {command}\b", synopsis):
        faults.append(f"the SYNOPSIS lacks {command}")
    section = next((body for heading, body in subsections.items()
                    if heading.split()[0] == command), None)
    if section is None:
        faults.append(f"no .SS subsection for {command}")
        continue
    documented = set(re.findall(r"(?<![\w-])--?[a-z][a-z-]*", " ".join(items(section))))
    for line in help_text(command).splitlines():
        option_line = re.match(r"^  (-[^\s,]+)(?:, (-[^\s,]+))?", line)
        if not option_line:
            continue
        for option in filter(None, option_line.groups()):
            if option not in ("--help", "-h") and option not in documented:
                faults.append(f"{command} {option} has no item in the {command} subsection")

if not any(heading.startswith("--help") for heading in subsections):
    faults.append("no subsection for --help")
exit_items = {tag.split()[-1] for tag in items(chapters.get("EXIT STATUS", []))}
faults += [f"exit status {status} has no item in EXIT STATUS"
           for status in statuses if status not in exit_items]
faults += [f"exit status {status} is not in the help"
           for status in sorted(exit_items - set(statuses))]

if faults:
    sys.exit("docs/quillspan.1 is behind the help:\n  " + "\n  ".join(faults))
print(f"{len(commands)} commands and {len(statuses)} exit statuses, with their options, documented")
