#!/usr/bin/env python3
"""Starts the game as a player does, on a virtual X server, and checks what shows.

  --starts N: the game is started N times, a few at a time, each on an X
      server of its own that nothing else uses (the way a fresh desktop
      session or a CI runner has it), while busy processes load the machine.
      Every start must show a drawn start screen (most of the screen not
      black).
  --no-display: the game is started with DISPLAY naming a server that does
      not exist; it must end (not wait for one) with a non-zero status and
      a message on standard error that names the display.

A start is given up by the game's own progress, never by the wall clock,
which a loaded machine stretches without end: when the game has used
--cpu-limit seconds of CPU time (its threads together) without the screen
drawn, it runs but never shows; when its CPU time has not moved for --stall
seconds, it is stopped or blocked. A process that only waits for its share of
a busy machine is given CPU time many times a second, so only a hang stands
still that long; and a slower machine only makes the start last longer.
A game that hangs asleep (naps in a loop, its CPU time creeping on) meets
neither: it is given up after --looks looks at its screen have found nothing
drawn. Each look takes a screenshot, which a loaded machine slows as it slows
the game, and the bound is many times the looks of any start that shows.

Exits 77 (skipped) when the X tools are not installed (scripts/deps.sh
installs them).
"""
import argparse
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

CLOCK_TICKS = os.sysconf("SC_CLK_TCK")

SKIPPED = 77
TOOLS = ("Xvfb", "import")


def game_environment(display, home):
    env = dict(os.environ)
    # The test runs as a player's session: no driver forced, no sound card.
    env.pop("SDL_VIDEODRIVER", None)
    env["SDL_AUDIODRIVER"] = "dummy"
    env["DISPLAY"] = display
    env["HOME"] = home
    env.pop("XDG_RUNTIME_DIR", None)
    env.pop("WAYLAND_DISPLAY", None)
    # The leak report at a killed run's end says nothing about the window.
    env["ASAN_OPTIONS"] = env.get("ASAN_OPTIONS", "") + ":detect_leaks=0"
    return env


def start_xvfb(size):
    """An X server on a free display number; (process, ":n")."""
    read_end, write_end = os.pipe()
    server = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", size + "x24", "-nolisten", "tcp"],
        pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    number = b""
    with os.fdopen(read_end, "rb") as pipe:
        while not number.endswith(b"\n"):
            chunk = pipe.read(1)
            if not chunk:
                break
            number += chunk
    if not number.strip():
        server.kill()
        raise RuntimeError("Xvfb did not start")
    return server, ":" + number.decode().strip()


def drawn_fraction(display):
    """The share of the screen's pixels that are not black; 0 when unreadable."""
    env = dict(os.environ, DISPLAY=display)
    try:
        pixels = subprocess.run(
            ["import", "-window", "root", "-resize", "64x36!", "-colorspace", "gray", "-depth", "8", "gray:-"],
            env=env, capture_output=True, timeout=10).stdout
    except subprocess.TimeoutExpired:
        return 0.0
    if not pixels:
        return 0.0
    return sum(1 for p in pixels if p > 24) / len(pixels)


def cpu_seconds(pid):
    """The CPU time the process's threads have used; None once it is gone."""
    try:
        with open("/proc/%d/stat" % pid) as stat:
            # The fields after the program's name (which may hold spaces):
            # utime and stime are the 12th and 13th of them.
            fields = stat.read().rsplit(")", 1)[1].split()
    except (OSError, IndexError):
        return None
    return (int(fields[11]) + int(fields[12])) / CLOCK_TICKS


class Progress:
    """Watches a running game's CPU time and the looks at its screen; hang()
    says why it counts as hung."""

    def __init__(self, pid, cpu_limit, stall, looks):
        self.pid = pid
        self.cpu_limit = cpu_limit
        self.stall = stall
        self.looks = looks
        self.looked = 0
        self.used = 0.0
        self.moved = time.monotonic()

    def looked_once(self):
        self.looked += 1

    def hang(self):
        used = cpu_seconds(self.pid)
        if used is None:
            return None
        now = time.monotonic()
        if self.looks is not None and self.looked >= self.looks:
            return "%d looks and still not shown, with %.1f s of CPU time used" % (self.looked, used)
        if used > self.used:
            self.used = used
            self.moved = now
        if used > self.cpu_limit:
            return "%.0f s of CPU time used" % used
        if now - self.moved > self.stall:
            return "its CPU time stood still at %.1f s for %.0f s" % (used, now - self.moved)
        return None


def stop(process):
    if process.poll() is None:
        process.send_signal(signal.SIGTERM)
        try:
            process.wait(timeout=3)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


def one_start(game, index, bounds, size, results, used):
    home = tempfile.mkdtemp(prefix="orbit-start-")
    server, display = start_xvfb(size)
    started = time.monotonic()
    log = open(os.path.join(home, "stderr.txt"), "w+b")
    run = subprocess.Popen([game], cwd=os.path.dirname(game), env=game_environment(display, home),
                           stdout=subprocess.DEVNULL, stderr=log)
    progress = Progress(run.pid, *bounds)
    outcome = None
    try:
        while outcome is None:
            elapsed = time.monotonic() - started
            hang = progress.hang()
            if run.poll() is not None:
                outcome = "the game ended (status %d) after %.1f s" % (run.returncode, elapsed)
            elif drawn_fraction(display) > 0.5:
                results[index] = None
                used[index] = (progress.used, time.monotonic() - started, progress.looked + 1)
                return
            elif hang is not None:
                outcome = "nothing drawn on the screen after %.0f s: %s" % (elapsed, hang)
            else:
                progress.looked_once()
                time.sleep(0.5)
    finally:
        stop(run)
        stop(server)
        log.seek(0)
        text = log.read().decode(errors="replace")
        log.close()
        shutil.rmtree(home, ignore_errors=True)
    tail = "\n    ".join(text.splitlines()[-8:])
    results[index] = "start %d on %s: %s\n    %s" % (index + 1, display, outcome, tail)


def check_starts(game, starts, parallel, bounds, load, size):
    loaders = [subprocess.Popen([sys.executable, "-c", "while True: pass"]) for _ in range(load)]
    results = [None] * starts
    used = [None] * starts  # (CPU seconds, wall seconds, looks) of each start that showed
    try:
        for first in range(0, starts, parallel):
            threads = [threading.Thread(target=one_start, args=(game, i, bounds, size, results, used))
                       for i in range(first, min(first + parallel, starts))]
            for thread in threads:
                thread.start()
            for thread in threads:
                thread.join()
            # A start that failed fails the test: the starts after it would
            # only add their own wait to its report.
            if any(used[i] is None for i in range(first, min(first + parallel, starts))):
                break
    finally:
        for loader in loaders:
            loader.kill()
            loader.wait()
    failures = [r for r in results if r is not None]
    for failure in failures:
        print(failure)
    shown = [u for u in used if u is not None]
    print("%d of %d starts showed the start screen" % (len(shown), starts))
    if shown:
        print("the slowest used %.1f s of CPU time, the longest took %.1f s and %d looks"
              % (max(u[0] for u in shown), max(u[1] for u in shown), max(u[2] for u in shown)))
    # A start whose thread ended on an exception showed nothing either.
    return 0 if len(shown) == starts else 1


def check_no_display(game, bounds):
    # A display number no server uses: its socket and lock file are absent.
    number = next(n for n in range(99, 1000)
                  if not os.path.exists("/tmp/.X11-unix/X%d" % n) and not os.path.exists("/tmp/.X%d-lock" % n))
    display = ":%d" % number
    home = tempfile.mkdtemp(prefix="orbit-start-")
    started = time.monotonic()
    log = open(os.path.join(home, "stderr.txt"), "w+b")
    run = subprocess.Popen([game], cwd=os.path.dirname(game), env=game_environment(display, home),
                           stdout=subprocess.DEVNULL, stderr=log)
    # Every look here is a wait for the game to end.
    progress = Progress(run.pid, *bounds)
    try:
        while run.poll() is None:
            progress.looked_once()
            hang = progress.hang()
            if hang is not None:
                print("with DISPLAY=%s the game was still running after %.0f s: %s"
                      % (display, time.monotonic() - started, hang))
                return 1
            time.sleep(0.2)
        log.seek(0)
        stderr = log.read().decode(errors="replace")
    finally:
        stop(run)
        log.close()
        shutil.rmtree(home, ignore_errors=True)
    elapsed = time.monotonic() - started
    problems = []
    if run.returncode == 0:
        problems.append("it ended with status 0")
    if display not in stderr:
        problems.append("standard error does not name the display %s" % display)
    if "XDG_RUNTIME_DIR" in stderr:
        problems.append("another video driver was tried")
    if problems:
        print("with DISPLAY=%s (%.1f s): %s\nstandard error:\n%s" % (display, elapsed, "; ".join(problems), stderr))
        return 1
    print("with DISPLAY=%s the game ended after %.1f s with status %d:\n%s" % (display, elapsed, run.returncode,
                                                                              stderr.strip()))
    return 0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("game")
    parser.add_argument("--starts", type=int, default=20)
    parser.add_argument("--parallel", type=int, default=4)
    parser.add_argument("--cpu-limit", type=float, default=120.0,
                        help="CPU seconds a start may use before it shows")
    parser.add_argument("--stall", type=float, default=60.0,
                        help="seconds the game's CPU time may stand still")
    parser.add_argument("--looks", type=int, default=600,
                        help="looks at the screen that may find nothing drawn")
    parser.add_argument("--load", type=int, default=4, help="busy processes beside the starts")
    parser.add_argument("--size", default="1280x720")
    parser.add_argument("--no-display", action="store_true")
    args = parser.parse_args()
    missing = [tool for tool in TOOLS if shutil.which(tool) is None]
    if missing:
        print("skipped: %s not installed (scripts/deps.sh installs them)" % ", ".join(missing))
        return SKIPPED
    game = os.path.abspath(args.game)
    bounds = (args.cpu_limit, args.stall, args.looks)
    if args.no_display:
        return check_no_display(game, bounds)
    return check_starts(game, args.starts, args.parallel, bounds, args.load, args.size)


if __name__ == "__main__":
    sys.exit(main())
