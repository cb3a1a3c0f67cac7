#!/usr/bin/env python3
"""Runs the examples of the documents and checks that each prints what the
document shows.

Usage: doc_examples.py --exe PATH [--emulator CMD] [--timeout SECONDS] DOCUMENT...

In a Markdown document an example is a fenced block opened with
```console: lines that start with `$ ` are commands (`> ` continues one),
and the lines after a command, up to the next, are what it prints,
standard output and standard error together, exactly, blank lines and
leading spaces included. Each command runs in bash, from a folder of the
document's own that its commands share, with standard input empty and
`digitsum` on the PATH.

In a manual page (troff, such as digitsum.1.in) an example is a `$ `
line of a .nf block of the EXAMPLES section, as in Markdown, with the
escapes \\e and \\- read as \\ and -.

In a text document (the Windows README) an example is an indented line
that starts with `C:\\> `, the command, and the lines after it indented at
least as far, what it prints: each without the prompt's indent, so that
any spaces past it are printed too, and a line `<BLANKLINE>` at that indent
for an empty line, since a blank line, or one indented less, ends the
example. Each command runs in the Command Prompt, cmd /c, from a folder
that holds digitsum.exe, with CR LF read as a line break and the line
break that the prompt itself adds after a command taken away.

A command still running after --timeout seconds (60) is killed, with
every process it started, and fails as any example does that prints
other than shown: what it printed, and then a line saying it was killed.
A document without any example fails: its examples would have been lost,
not checked.
"""

import argparse
import difflib
import os
import re
import shlex
import shutil
import signal
import subprocess
import sys
import tempfile

TIMEOUT = 60
# In a text document, an empty line of what a command prints.
BLANK_LINE = "<BLANKLINE>"


class Example:
    """One command, where the document shows it, and what it must print."""

    def __init__(self, line, command):
        self.line = line
        self.command = command
        self.output = []


def markdown_examples(text):
    """The examples of the ```console blocks of a Markdown document."""
    examples = []
    in_block = False
    current = None
    for number, line in enumerate(text.splitlines(), 1):
        if not in_block:
            in_block = line.strip() == "```console"
            current = None
            continue
        if line.strip() == "```":
            in_block = False
        elif line.startswith("$ "):
            current = Example(number, line[2:])
            examples.append(current)
        elif line.startswith("> ") and current and not current.output:
            current.command += "\n" + line[2:]
        elif current:
            current.output.append(line)
        else:
            raise ValueError(f"line {number}: a console block must start with a `$ ` command")
    if in_block:
        raise ValueError("a console block is never closed")
    return examples


def manual_examples(text):
    """The examples of the .nf blocks of a manual page's EXAMPLES section,
    as Markdown examples with troff's escapes read."""
    lines = []
    section = None
    in_block = False
    for line in text.splitlines():
        if line.startswith(".SH"):
            section = line[3:].strip().strip('"')
        elif section == "EXAMPLES" and line.startswith(".nf"):
            in_block = True
            lines.append("```console")
            continue
        elif in_block and line.startswith(".fi"):
            in_block = False
            lines.append("```")
            continue
        if in_block:
            lines.append(line.replace("\\e", "\\").replace("\\-", "-"))
        else:
            # Kept as a line, so that the examples' line numbers are the page's.
            lines.append("")
    return markdown_examples("\n".join(lines))


def prompt_examples(text):
    """The examples of the indented `C:\\> ` blocks of a text document."""
    examples = []
    current = None
    indent = ""
    for number, line in enumerate(text.splitlines(), 1):
        match = re.match(r"^( +)C:\\> (.*)$", line)
        if match:
            indent = match.group(1)
            current = Example(number, match.group(2))
            examples.append(current)
        elif current and line.startswith(indent) and line.strip():
            printed = line[len(indent):]
            current.output.append("" if printed == BLANK_LINE else printed)
        else:
            current = None
    return examples


def printed_by(words, folder, env, timeout):
    """What a command prints, standard output and standard error together,
    run from `folder` with standard input empty. One still running after
    `timeout` seconds is killed, with every process of its session, which
    would otherwise hold the output open, and what it printed ends with a
    line that says so."""
    with subprocess.Popen(words, cwd=folder, env=env, stdin=subprocess.DEVNULL,
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                          start_new_session=True) as process:
        try:
            printed, _ = process.communicate(timeout=timeout)
        except subprocess.TimeoutExpired:
            os.killpg(process.pid, signal.SIGKILL)
            printed, _ = process.communicate()
            return printed.decode(errors="replace") + f"[killed: still running after {timeout:g} s]\n"
    return printed.decode(errors="replace")


def run_markdown(example, folder, env, timeout):
    shown = "".join(line + "\n" for line in example.output)
    return printed_by(["bash", "-c", example.command], folder, env, timeout), shown


def run_prompt(example, folder, env, emulator, timeout):
    printed = printed_by(emulator + ["cmd", "/c", example.command], folder, env, timeout)
    printed = printed.replace("\r\n", "\n")
    if printed.endswith("\n"):
        printed = printed[:-1]
    return printed, "\n".join(example.output)


def check_document(path, exe, emulator, timeout=TIMEOUT):
    """Runs every example of one document; returns how many failed, or
    None when it has none."""
    with open(path, encoding="utf-8") as file:
        text = file.read()
    windows = path.endswith(".txt")
    if windows:
        examples = prompt_examples(text)
    elif path.endswith(".md"):
        examples = markdown_examples(text)
    else:
        examples = manual_examples(text)
    if not examples:
        return None
    failed = 0
    with tempfile.TemporaryDirectory(prefix="digitsum-doc-") as folder:
        env = dict(os.environ, LC_ALL="C")
        if windows:
            # cmd finds a program in the current folder first.
            shutil.copy(exe, os.path.join(folder, "digitsum.exe"))
            env["WINEDEBUG"] = "-all"
        else:
            # `digitsum` on the PATH, through the emulator if there is one.
            bin_dir = os.path.join(folder, ".bin")
            os.mkdir(bin_dir)
            wrapper = os.path.join(bin_dir, "digitsum")
            with open(wrapper, "w", encoding="utf-8") as file:
                words = " ".join(shlex.quote(word) for word in emulator + [os.path.abspath(exe)])
                file.write(f'#!/bin/sh\nexec {words} "$@"\n')
            os.chmod(wrapper, 0o755)
            env["PATH"] = bin_dir + os.pathsep + env.get("PATH", "")
        for example in examples:
            if windows:
                printed, shown = run_prompt(example, folder, env, emulator, timeout)
            else:
                printed, shown = run_markdown(example, folder, env, timeout)
            if printed == shown:
                continue
            failed += 1
            print(f"{path}:{example.line}: {example.command}")
            diff = difflib.unified_diff(shown.splitlines(keepends=True),
                                        printed.splitlines(keepends=True),
                                        "as the document shows it", "as it ran")
            sys.stdout.writelines(line if line.endswith("\n") else line + "\\ (no line break)\n"
                                  for line in diff)
    print(f"{path}: {len(examples)} examples, {failed} not as shown")
    return failed


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--exe", required=True)
    parser.add_argument("--emulator", default="")
    parser.add_argument("--timeout", type=float, default=TIMEOUT,
                        help="seconds a command may run (%(default)s)")
    parser.add_argument("documents", nargs="+")
    args = parser.parse_args()
    emulator = shlex.split(args.emulator)
    status = 0
    for path in args.documents:
        try:
            failed = check_document(path, args.exe, emulator, args.timeout)
        except ValueError as error:
            print(f"{path}: {error}")
            status = 1
            continue
        if failed is None:
            print(f"{path}: no examples found")
            status = 1
        elif failed:
            status = 1
    return status


if __name__ == "__main__":
    sys.exit(main())
