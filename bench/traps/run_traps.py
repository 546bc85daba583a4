#!/usr/bin/env python3
"""Walks the program over pages that trap unattended browsers and prints what it did.

For each trap, a copy of the program starts under xvfb-run in a fresh folder, with its own
Flanoir.cfg and welcome.htm beside it and a fresh home folder, and walks a folder of the site that
trap_server.py serves on 127.0.0.1. Everything is measured at the server, from its log of
requests, as a person in front of the screen would see it. One table goes to standard output;
progress goes to standard error.
"""

import argparse
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import trap_server  # noqa: E402

REPOSITORY = Path(__file__).resolve().parents[2]
ENGINE_FLAGS = "--disable-gpu --disable-background-networking --disable-component-update"
# The engine gives up a load after this long (the program's own limit).
LOAD_GIVE_UP_S = 60
# Long enough for the engine to start on a busy machine.
START_S = 40


def is_page(request):
    """A page the browser asked for, not a beacon, an icon or the picture that never comes."""
    return not (
        request.path.startswith("/beacon/")
        or request.path == "/favicon.ico"
        or request.path == trap_server.STALLED
    )


def first(requests, predicate, after=None):
    """The first request that matches, or the first one that comes after `after` in the log."""
    start = 0 if after is None else next(i for i, r in enumerate(requests) if r is after) + 1
    for request in requests[start:]:
        if predicate(request):
            return request
    return None


def path_is(path):
    return lambda request: request.path == path


def beacon_of(path):
    return path_is("/beacon" + path)


def seconds(start, end):
    return (end.ns - start.ns) / 1e9


def page_trail(requests, folder):
    """The pages asked for, in order, as names inside the folder."""
    inside = [r.path[len(folder) :] for r in requests if is_page(r) and r.path.startswith(folder)]
    names = [name or "(base)" for name in inside]
    return " ".join(names) if names else "(none)"


class Row:
    """One line of the table."""

    def __init__(self, scenario, target, figure=None, ok=False, happened=""):
        self.scenario = scenario
        self.target = target
        self.figure = figure
        self.ok = ok
        self.happened = happened


# -- The traps -------------------------------------------------------------------------------
#
# Each has the folder it walks (its base URL), the welcome page that opens it, the condition that
# ends the run (given the requests since the program started), the most it may take, and what
# it reports.


class PageMadeLoads:
    """Pages that load again by themselves: the walk must still leave them after its delay.

    The walk steps from the folder's index to the first of `pages`, which then reload or replace
    each other; their only link leads out. The figure runs from the first page's first load
    event to the request of the way out, less the delay."""

    target = "<= 10 s"
    picture = False

    def __init__(self, name, folder, pages, way_out, what):
        self.name, self.folder, self.what = name, folder, what
        self.pages = [folder + page for page in pages]
        self.way_out = folder + way_out

    def timeout(self, delay):
        return START_S + 2 * delay + 10 + 20

    def done(self, requests):
        return first(requests, path_is(self.way_out))

    def report(self, requests, delay, _run):
        arrival = first(requests, path_is(self.pages[0]))
        loaded = arrival and first(requests, beacon_of(self.pages[0]), after=arrival)
        leave = loaded and first(requests, path_is(self.way_out), after=loaded)
        if not leave:
            trail = page_trail(requests, self.folder)
            return Row(self.name, self.target, happened="never left: " + trail)
        figure = seconds(loaded, leave) - delay
        loads = sum(1 for r in requests if r.path in self.pages and loaded.ns < r.ns < leave.ns)
        return Row(
            self.name,
            self.target,
            figure,
            figure <= 10,
            f"{self.what} {loads}x, then the step to {self.way_out[len(self.folder):]} "
            f"{seconds(loaded, leave):.2f} s after the first load",
        )


class StalledWelcomePicture:
    name = "welcome picture never comes"
    folder = "/stall/"
    refresh_s = 3
    target = f"<= {refresh_s} + {LOAD_GIVE_UP_S} + 10 s"
    picture = True

    def timeout(self, delay):
        return START_S + self.refresh_s + LOAD_GIVE_UP_S + 10 + delay + 20

    def done(self, requests):
        site = first(requests, path_is("/stall/"))
        return site and first(requests, path_is("/stall/next.htm"), after=site)

    def report(self, requests, _delay, _run):
        picture = first(requests, path_is(trap_server.STALLED))
        site = picture and first(requests, path_is("/stall/"), after=picture)
        if not site:
            return Row(self.name, self.target, happened="the site never opened")
        figure = seconds(picture, site)
        step = first(requests, path_is("/stall/next.htm"), after=site)
        went_on = "no step after it"
        if step:
            went_on = f"stepped on to next.htm {seconds(site, step):.2f} s later"
        return Row(
            self.name,
            self.target,
            figure,
            figure <= self.refresh_s + LOAD_GIVE_UP_S + 10 and step is not None,
            f"site opened after the picture request; {went_on}",
        )


class BasicLogin:
    name = "401 Basic login"
    folder = "/auth/"
    target = "<= 2 per visit"
    picture = False
    visits = 2

    def timeout(self, delay):
        return START_S + (2 * self.visits + 1) * (delay + 5) + 20

    def done(self, requests):
        return len([r for r in requests if r.path == "/auth/after.htm"]) >= self.visits

    def report(self, requests, _delay, _run):
        # A visit: the requests of secret.htm in a row, between two other pages.
        counts, shown, current = [], 0, 0
        for request in requests:
            if request.path == "/beacon/auth/secret.htm":
                shown += 1
            if not is_page(request):
                continue
            if request.path == "/auth/secret.htm":
                current += 1
            elif current:
                counts.append(current)
                current = 0
        if current:
            counts.append(current)
        stepped = sum(1 for r in requests if r.path == "/auth/after.htm")
        if not counts:
            return Row(self.name, self.target, happened="secret.htm never asked for")
        most = max(counts)
        return Row(
            self.name,
            self.target,
            most,
            most <= 2 and stepped >= len(counts),
            f"{len(counts)} visits asked {'/'.join(map(str, counts))}x; body loaded {shown}x; "
            f"stepped on to the body's link (after.htm) {stepped}x",
        )


class DownloadLink:
    name = "download-only link"
    folder = "/dl/"
    target = "next /dl/ (base), 0 saved"
    picture = False

    def timeout(self, delay):
        return START_S + 3 * delay + 20

    def done(self, requests):
        download = first(requests, path_is("/dl/report.htm"))
        return download and first(requests, is_page, after=download)

    def report(self, requests, _delay, run):
        download = first(requests, path_is("/dl/report.htm"))
        if not download:
            trail = page_trail(requests, self.folder)
            return Row(self.name, self.target, happened="report.htm never asked for: " + trail)
        following = first(requests, is_page, after=download)
        saved = run.saved_download()
        went = following.path if following else "nothing"
        figure = f"next {went}, {len(saved)} saved"
        happened = (
            f"next page {seconds(download, following):.2f} s after the download"
            if following
            else "no page after the download"
        )
        if saved:
            happened += "; found " + ", ".join(saved)
        else:
            happened += "; nothing of it in the run's home (~/Downloads too) or the program folder"
        return Row(
            self.name,
            self.target,
            figure,
            following is not None and following.path == self.folder and not saved,
            happened,
        )


class PopUpAtLoad:
    name = "pop-up at load"
    folder = "/popup/"
    target = "0 requests"
    picture = False
    # Time given to a late pop-up once the walk has left the page.
    grace_s = 2

    def timeout(self, delay):
        return START_S + 2 * delay + 20

    def done(self, requests):
        after = first(requests, path_is("/popup/after.htm"))
        return after and time.monotonic_ns() - after.ns >= self.grace_s * 1e9

    def report(self, requests, _delay, _run):
        popped = [r for r in requests if r.path.startswith("/popup/popped-")]
        loaded = first(requests, beacon_of("/popup/pop.htm"))
        after = first(requests, path_is("/popup/after.htm"))
        return Row(
            self.name,
            self.target,
            len(popped),
            not popped and after is not None,
            ("pop.htm loaded; " if loaded else "pop.htm never loaded; ")
            + ("the walk stepped on to after.htm" if after else "the walk never left pop.htm"),
        )


SCENARIOS = [
    PageMadeLoads("self-reloading page", "/reload/", ["trap.htm"], "next.htm", "reloaded"),
    PageMadeLoads("ping-pong pages", "/pingpong/", ["a.htm", "b.htm"], "out.htm", "a/b swapped"),
    StalledWelcomePicture(),
    BasicLogin(),
    DownloadLink(),
    PopUpAtLoad(),
]


# -- One program instance --------------------------------------------------------------------


class ProgramRun:
    """A copy of the program in a fresh folder, with a fresh home, started under xvfb-run."""

    def __init__(self, program, scenario, server, delay, keep):
        self.root = Path(tempfile.mkdtemp(prefix="flanoir-trap-"))
        self.keep = keep
        self.folder = self.root / "program"
        self.home = self.root / "home"
        self.folder.mkdir()
        self.home.mkdir()
        shutil.copy2(program, self.folder / "Flanoir")
        base = server.base() + scenario.folder
        (self.folder / "Flanoir.cfg").write_bytes(
            f"[General]\r\nBaseUrl={base}\r\nDelay={delay}\r\n".encode()
        )
        (self.folder / "Flanoir.typ").write_bytes(b".htm\r\n")
        welcome = self.welcome(scenario, server, base)
        (self.folder / "welcome.htm").write_text(welcome, encoding="utf-8")
        self.process = None

    @staticmethod
    def welcome(scenario, server, base):
        if scenario.picture:
            refresh = f"{scenario.refresh_s}; url={base}"
            picture = f'<img src="{server.base()}{trap_server.STALLED}" alt="">'
        else:
            refresh, picture = f"0; url={base}", ""
        return (
            '<!DOCTYPE html><html lang="fr"><head><meta charset="utf-8">'
            f'<meta http-equiv="refresh" content="{refresh}"><title>Bienvenue</title></head>'
            f"<body>{picture}<p>Bienvenue</p></body></html>\n"
        )

    def start(self):
        env = dict(os.environ)
        env["HOME"] = str(self.home)
        for name in ("XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"):
            env.pop(name, None)
        env.setdefault("QTWEBENGINE_CHROMIUM_FLAGS", ENGINE_FLAGS)
        env["no_proxy"] = env["NO_PROXY"] = "127.0.0.1,localhost"
        if os.geteuid() == 0:
            env["QTWEBENGINE_DISABLE_SANDBOX"] = "1"
        self.log = open(self.root / "program.log", "wb")
        self.process = subprocess.Popen(
            ["xvfb-run", "-a", "-s", "-screen 0 1280x1024x24", str(self.folder / "Flanoir")],
            cwd=self.folder,
            env=env,
            stdin=subprocess.DEVNULL,
            stdout=self.log,
            stderr=subprocess.STDOUT,
            start_new_session=True,
        )

    def exited(self):
        return self.process.poll() is not None

    def stop(self):
        """Ends xvfb-run, the program and the X server it started, then anything left of them."""
        session = self.process.pid
        if self.process.poll() is None:
            os.killpg(session, signal.SIGTERM)
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                os.killpg(session, signal.SIGKILL)
                self.process.wait()
        # The engine's helpers may outlive the group's end by a moment; all are in our session.
        deadline = time.monotonic() + 10
        while True:
            left = self.session_members(session)
            if not left or time.monotonic() > deadline:
                break
            time.sleep(0.2)
        for pid in self.session_members(session):
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
        self.log.close()

    @staticmethod
    def session_members(session):
        members = []
        for entry in Path("/proc").iterdir():
            if not entry.name.isdigit():
                continue
            try:
                stat = (entry / "stat").read_text()
            except OSError:
                continue
            # pid (comm) state ppid pgrp session ...
            fields = stat[stat.rindex(")") + 2 :].split()
            if int(fields[3]) == session:
                members.append(int(entry.name))
        return members

    @staticmethod
    def listing(folder):
        return [p for p in folder.rglob("*") if p.is_file()] if folder.exists() else []

    def saved_download(self):
        """Files of the run's home or the program folder that hold any of the download."""
        found = []
        stem = trap_server.DOWNLOAD_NAME.rsplit(".", 1)[0]
        for path in self.listing(self.home) + self.listing(self.folder):
            if path == self.folder / "Flanoir":
                continue
            named = stem in path.name or path.name.endswith(".crdownload")
            try:
                held = trap_server.DOWNLOAD_MARKER in path.read_bytes()
            except OSError:
                held = False
            if named or held:
                found.append(str(path.relative_to(self.root)))
        return found

    def log_tail(self, lines=15):
        text = (self.root / "program.log").read_text(errors="replace").splitlines()
        return "\n".join(text[-lines:])

    def clean(self):
        if not self.keep:
            shutil.rmtree(self.root, ignore_errors=True)


def run_scenario(scenario, program, server, delay, keep):
    run = ProgramRun(program, scenario, server, delay, keep)
    since = len(server.snapshot())
    started = time.monotonic()
    run.start()
    timeout = scenario.timeout(delay)
    ended = None
    # Polled rather than waited on, so that an early exit of the program ends the wait too.
    while ended is None and time.monotonic() - started < timeout and not run.exited():
        ended = server.wait_for(scenario.done, 0.5, since)
    exited = run.exited()
    run.stop()
    requests = server.snapshot(since)
    row = scenario.report(requests, delay, run)
    if not ended:
        why = "the program exited" if exited else f"timed out after {timeout:.0f} s"
        row.ok = False
        row.happened = f"{why}; {row.happened}"
        print(f"  {scenario.name}: {why}; last lines of the program's output:", file=sys.stderr)
        print(run.log_tail(), file=sys.stderr)
    elapsed = time.monotonic() - started
    if keep:
        print(f"  kept {run.root}", file=sys.stderr)
    run.clean()
    return row, elapsed


def format_figure(figure):
    if figure is None:
        return "-"
    if isinstance(figure, float):
        return f"{figure:.2f} s"
    return str(figure)


def print_table(rows):
    header = ("scenario", "figure", "target", "ok", "what happened")
    cells = [header] + [
        (r.scenario, format_figure(r.figure), r.target, "yes" if r.ok else "NO", r.happened)
        for r in rows
    ]
    widths = [max(len(row[i]) for row in cells) for i in range(4)]
    for row in cells:
        print("  ".join(cell.ljust(width) for cell, width in zip(row, widths)) + "  " + row[4])


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument(
        "--program",
        default=str(REPOSITORY / "build" / "Flanoir"),
        help="the built program to copy (default: build/Flanoir of this repository)",
    )
    parser.add_argument(
        "--delay", type=int, default=2, help="the walk delay in whole seconds (default 2)"
    )
    parser.add_argument(
        "--only",
        action="append",
        choices=[s.folder.strip("/") for s in SCENARIOS],
        help="run only this trap (repeatable)",
    )
    parser.add_argument(
        "--keep", action="store_true", help="keep each run's folder and the program's output"
    )
    parser.add_argument(
        "--log", help="write the server's log of requests (monotonic seconds) to this file"
    )
    options = parser.parse_args()
    if not Path(options.program).is_file():
        parser.error(f"no program at {options.program}")
    if not shutil.which("xvfb-run"):
        parser.error("xvfb-run is missing (Debian package xvfb)")

    log = open(options.log, "w") if options.log else None
    server = trap_server.TrapServer(echo=log)
    serving = trap_server.threading.Thread(target=server.serve_forever, daemon=True)
    serving.start()

    load_before = os.getloadavg()
    began = time.monotonic()
    rows = []
    for scenario in SCENARIOS:
        if options.only and scenario.folder.strip("/") not in options.only:
            continue
        print(f"{scenario.name}...", file=sys.stderr, flush=True)
        row, elapsed = run_scenario(scenario, options.program, server, options.delay, options.keep)
        print(f"  {elapsed:.1f} s", file=sys.stderr, flush=True)
        rows.append(row)
    server.stop()
    if log:
        log.close()

    load_after = os.getloadavg()
    print(
        f"delay {options.delay} s, {os.cpu_count()} cores, load average "
        f"{' '.join(f'{x:.2f}' for x in load_before)} before, "
        f"{' '.join(f'{x:.2f}' for x in load_after)} after, {time.monotonic() - began:.0f} s in all"
    )
    print_table(rows)
    return 0 if all(row.ok for row in rows) else 1


if __name__ == "__main__":
    sys.exit(main())
