"""One build folder of a `bench*` preset: the program and its yardsticks,
and how to run them."""

import glob
import os
import re
import shutil
import subprocess

from .inputs import Reader

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
WINE_SERVER = os.path.join(ROOT, "cmake", "wine-server.sh")


def reader_sizes(command):
    """The Reader of the sizes that `command` (reader_sizes) prints, one
    line each, a name and a number."""
    printed = subprocess.run(command, stdout=subprocess.PIPE, text=True, check=True).stdout
    sizes = dict(line.split() for line in printed.splitlines())
    return Reader(**{field: int(sizes[field]) for field in Reader._fields})


class Build:
    """The program and its yardsticks built with one compiler, each as the
    command that runs it, with an environment of its own (a Windows build's
    Wine prefix). A yardstick that one kind of build lacks is None there."""

    def __init__(self, folder):
        self.folder = os.path.abspath(folder)
        self.name = os.path.basename(self.folder)
        self.windows = os.path.exists(self.path("digitsum.exe"))
        suffix = ".exe" if self.windows else ""
        self.emulator = []
        self.env = dict(os.environ)
        if self.windows:
            wine = shutil.which("wine") or shutil.which("wine-stable")
            if wine is None:
                raise SystemExit("a Windows build needs wine")
            self.emulator = [wine]
            self.env.update(WINEDEBUG="-all", WINEPREFIX=self.path("wineprefix-bench"))
        self.digitsum = self.command("digitsum" + suffix)
        self.limit = self.command("reading_limit" + suffix)
        self.smallest = self.command("smallest" + suffix)
        self.smallest_static = None if self.windows else self.command("smallest_static")
        self.smallest_static_pie = (self.command("smallest_static_pie")
                                    if os.path.exists(self.path("smallest_static_pie")) else None)
        self.sequential = None if self.windows else self.command("digitsum_sequential")
        # The program linked static, as the Linux archives carry it, where
        # the toolchain could link it.
        self.static = (self.command("digitsum_static")
                       if os.path.exists(self.path("digitsum_static")) else None)
        # The command that takes its thread count as its argument.
        self.parallel_limit = None if self.windows else self.command("parallel_limit")
        # The library that stalls one read of a run it is preloaded into.
        self.stall_shim = (self.path("libstall_shim.so")
                           if os.path.exists(self.path("libstall_shim.so")) else None)
        # The sizes the program's reader of large files reads in, which
        # only Linux has.
        self.reader = None if self.windows else reader_sizes(self.command("reader_sizes"))

    def path(self, name):
        return os.path.join(self.folder, name)

    def command(self, name):
        if not os.path.exists(self.path(name)):
            raise SystemExit(f"{self.path(name)} is missing: build the bench presets first")
        return self.emulator + [self.path(name)]

    def describe(self):
        """The build's name, compiler and flags, and where it runs."""
        cache = {}
        with open(self.path("CMakeCache.txt"), encoding="utf-8") as lines:
            for line in lines:
                name, _, value = line.partition("=")
                cache[name.split(":")[0]] = value.strip()
        compiler = cache.get("CMAKE_CXX_COMPILER", "")
        # A toolchain file names the compiler outside the cache; CMake writes
        # what it found into the build's compiler file.
        for found in glob.glob(self.path("CMakeFiles/*/CMakeCXXCompiler.cmake")):
            with open(found, encoding="utf-8") as lines:
                match = re.search(r'set\(CMAKE_CXX_COMPILER "([^"]*)"\)', lines.read())
                compiler = match.group(1) if match else compiler
        version = subprocess.run([compiler, "--version"], stdout=subprocess.PIPE, text=True,
                                 check=False).stdout if os.path.isabs(compiler) else ""
        what = version.splitlines()[0] if version else compiler or "the default compiler"
        flags = cache.get("CMAKE_CXX_FLAGS", "")
        where = "under Wine" if self.windows else "native"
        return f"{self.name}: {what}{' ' + flags if flags else ''}; {where}"

    def wine_server(self, action):
        """Starts or stops the one wineserver that all runs of a Windows
        build share, so that each run pays only Wine's start-up."""
        if self.windows:
            os.makedirs(self.env["WINEPREFIX"], exist_ok=True)
            subprocess.run(["sh", WINE_SERVER, action, self.emulator[0]], env=self.env, check=False)

    def __enter__(self):
        self.wine_server("start")
        return self

    def __exit__(self, *_):
        self.wine_server("stop")
