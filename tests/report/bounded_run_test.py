#!/usr/bin/python3
"""A bounded run of the built program on a 127.0.0.1 site of faults, read back by real readers:
Python's json for the report, junitparser for the JUnit file.

    bounded_run_test.py PROGRAM CASE

CASE is one of: faults, clean, hang, seeds, errors, offscreen-vs-xvfb.
"""
import http.server
import json
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time

import junitparser

PROGRAM = sys.argv[1]
CASE = sys.argv[2]


def page(body, title="page"):
    return ("<!DOCTYPE html><html><head><meta charset='utf-8'><title>%s</title></head>"
            "<body>%s</body></html>" % (title, body)).encode()


def link(target):
    return "<a href='%s'>%s</a>" % (target, target)


# Each page has one link the walk may take, so the path is the same whatever the draws:
# a page that links to a missing page, whose error page links on to a page whose script adds
# a link to a 500 answer, whose page links to a page whose script throws, which links to a
# redirect, whose target links to a download; the download's step falls back to the base URL,
# which links to a page that never finishes.
FAULTS = {
    "/": (200, page(link("/links.htm"), "accueil")),
    "/links.htm": (200, page(link("/missing.htm"), "liens")),
    "/missing.htm": (404, page(link("/scripted.htm"), "absente")),
    "/scripted.htm": (200, page(
        "<script>var a=document.createElement('a');a.href='/err500.htm';a.textContent='x';"
        "document.body.appendChild(a);</script>", "scriptée")),
    "/err500.htm": (500, page(link("/throws.htm"), "erreur")),
    "/throws.htm": (200, page(link("/redirect.htm") +
                              "<script>throw new Error('boum');</script>", "lance")),
    "/redirect.htm": (302, "/target.htm"),
    "/target.htm": (200, page(link("/file.zip"), "cible")),
    "/file.zip": (200, "download"),
}

CLEAN = {
    "/": (200, page(link("/a.htm"), "accueil")),
    "/a.htm": (200, page(link("/b.htm"), "a")),
    "/b.htm": (200, page(link("/"), "b")),
}


def wide_site():
    """Pages of 50 links each, so that two seeds cannot agree by chance."""
    site = {}
    for number in range(50):
        body = "".join(link("/p%d.htm" % ((number * 7 + other) % 50)) for other in range(50))
        site["/p%d.htm" % number] = (200, page(body, "p%d" % number))
    site["/"] = site["/p0.htm"]
    return site


class Site(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def __init__(self, pages, hang=False):
        self.pages = pages
        self.hang = hang
        self.requests = []
        super().__init__(("127.0.0.1", 0), Handler)
        threading.Thread(target=self.serve_forever, daemon=True).start()

    def url(self, path="/"):
        return "http://127.0.0.1:%d%s" % (self.server_address[1], path)


class Handler(http.server.BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def do_GET(self):
        self.server.requests.append(self.path)
        path = self.path.split("?")[0]
        if path == "/hang.htm" and self.server.hang:
            self.send_response(200)
            self.send_header("Content-Type", "text/html")
            self.end_headers()
            self.wfile.write(b"<html><body>" + link("/").encode())
            self.wfile.flush()
            time.sleep(120)
            return
        status, body = self.server.pages.get(path, (404, page("", "introuvable")))
        self.send_response(status)
        if status in (301, 302):
            self.send_header("Location", body)
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        if body == "download":
            self.send_header("Content-Type", "application/zip")
            self.send_header("Content-Disposition", "attachment; filename=file.zip")
            data = b"PK\x05\x06" + bytes(18)
        else:
            self.send_header("Content-Type", "text/html; charset=utf-8")
            data = body
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)


def run(site, *options, platform="offscreen", folder=None, timeout=240):
    folder = folder or tempfile.mkdtemp()
    environment = dict(os.environ)
    environment["HOME"] = folder
    environment["XDG_CONFIG_HOME"] = os.path.join(folder, "config")
    environment["XDG_CONFIG_DIRS"] = os.path.join(folder, "etc")
    command = [PROGRAM, "--base-url", site.url("/"), "--delay", "1", "--type", ".htm",
               "--type", "", "--type", ".zip"] + list(options)
    if platform == "xvfb":
        environment.pop("QT_QPA_PLATFORM", None)
        command = ["xvfb-run", "-a"] + command
    else:
        environment["QT_QPA_PLATFORM"] = "offscreen"
    done = subprocess.run(command, env=environment, cwd=folder, capture_output=True, text=True,
                          timeout=timeout)
    return done


def report_lines(path):
    with open(path, encoding="utf-8") as report:
        return [json.loads(line) for line in report]


def pages_of(lines):
    return [line for line in lines if line["type"] == "page" and line["cause"] != "welcome"]


def fail(message, done=None):
    if done is not None:
        message += "\n--- stdout\n%s\n--- stderr\n%s" % (done.stdout, done.stderr[-3000:])
    print("FAILED: " + message)
    sys.exit(1)


def check(condition, message, done=None):
    if not condition:
        fail(message, done)


def case_faults():
    site = Site(FAULTS)
    folder = tempfile.mkdtemp()
    report = os.path.join(folder, "report.jsonl")
    junit = os.path.join(folder, "junit.xml")
    done = run(site, "--pages", "9", "--report", report, "--junit", junit, "--seed", "5",
               folder=folder)
    check(done.returncode == 2, "a run that met broken pages ends with status 2, not %d"
          % done.returncode, done)
    lines = report_lines(report)
    check(lines[0]["type"] == "run" and lines[0]["seed"] == 5 and lines[0]["mode"] == "bounded",
          "the first line describes the run: %s" % lines[0], done)
    check(lines[-1]["type"] == "end" and lines[-1]["status"] == 2,
          "the last line holds the totals: %s" % lines[-1], done)
    by_path = {}
    for line in pages_of(lines):
        by_path.setdefault(line["url"].replace(site.url(""), "") or "/", line)
    missing = by_path.get("/missing.htm")
    check(missing and missing["outcome"] == "http_error" and missing.get("status") == 404
          and missing["referrer"] == site.url("/links.htm"),
          "the missing page, and who linked to it: %s" % missing, done)
    server_error = by_path.get("/err500.htm")
    check(server_error and server_error.get("status") == 500
          and server_error["referrer"] == site.url("/scripted.htm"),
          "the link a script wrote, to a 500 answer: %s" % server_error, done)
    throws = by_path.get("/throws.htm")
    check(throws and throws["script_error_count"] >= 1
          and "boum" in throws["script_errors"][0]["message"],
          "the script that throws: %s" % throws, done)
    target = by_path.get("/target.htm")
    check(target and target["requested"] == site.url("/redirect.htm"),
          "the redirect, asked for and reached: %s" % target, done)
    refused = [r for line in pages_of(lines) for r in line["refused"]]
    check(any(r["kind"] == "download" for r in refused), "the download was refused: %s"
          % refused, done)
    loaded = [line for line in pages_of(lines) if line["outcome"] == "loaded"]
    check(all("status" not in line for line in loaded), "a page that loaded carries no status")

    suites = junitparser.JUnitXml.fromfile(junit)
    cases = {case.name: case for suite in suites for case in suite}
    check("/missing.htm" in cases, "a test case per address: %s" % sorted(cases))
    failure = cases["/missing.htm"].result
    check(failure and isinstance(failure[0], junitparser.Failure)
          and site.url("/links.htm") in failure[0].message,
          "the failure names the page that linked to it: %s" % failure)
    check(not cases["/links.htm"].result, "a page that loaded passes")
    check("/missing.htm" in done.stdout and "Graine : 5" in done.stdout,
          "the summary names the broken page and the seed", done)


def settings_files():
    """The settings files beside the program, with their times and contents: other tests write
    into the same build folder meanwhile, so only these are compared."""
    folder = os.path.dirname(os.path.realpath(PROGRAM))
    found = {}
    for name in ("Flanoir.cfg", "Flanoir.typ", "Flanoir.blk"):
        path = os.path.join(folder, name)
        if os.path.exists(path):
            with open(path, "rb") as settings:
                found[name] = (os.stat(path).st_mtime_ns, settings.read())
    return found


def case_clean():
    site = Site(CLEAN)
    folder = tempfile.mkdtemp()
    before = settings_files()
    done = run(site, "--pages", "4", "--junit", os.path.join(folder, "j.xml"), folder=folder)
    check(done.returncode == 0, "a site without faults passes: %d" % done.returncode, done)
    check(len(site.requests) >= 4, "it walked the site: %s" % site.requests, done)
    check(settings_files() == before, "a run from the command line writes no settings file")
    check(not os.path.exists(os.path.join(folder, "config")),
          "nor in the user's folder: %s" % os.listdir(folder))
    suites = junitparser.JUnitXml.fromfile(os.path.join(folder, "j.xml"))
    check(sum(suite.tests for suite in suites) >= 2, "the JUnit file holds the pages")


def path_of(site, seed):
    folder = tempfile.mkdtemp()
    report = os.path.join(folder, "r.jsonl")
    done = run(site, "--pages", "6", "--report", report, "--seed", str(seed), folder=folder)
    check(done.returncode == 0, "the wide site walks: %d" % done.returncode, done)
    return [line["url"] for line in pages_of(report_lines(report))]


def case_seeds():
    site = Site(wide_site())
    first = path_of(site, 11)
    check(len(first) == 6, "six pages: %s" % first)
    check(path_of(site, 11) == first, "the same seed takes the same path")
    check(path_of(site, 12) != first, "another seed takes another path")


def case_errors():
    site = Site(CLEAN)
    folder = tempfile.mkdtemp()
    blocker = os.path.join(folder, "file")
    open(blocker, "w").close()
    done = run(site, "--pages", "2", "--report", os.path.join(blocker, "r.jsonl"), folder=folder)
    check(done.returncode == 1, "a report that cannot be written: status 1, not %d"
          % done.returncode, done)
    check("Impossible d'ouvrir le rapport" in done.stderr, "a French message", done)
    for options in (["--duration", "soon"], ["--fail-on", "css"], ["--pages", "0"],
                    ["--base-url", "ftp://x/"], ["--delay", "1.5"], ["--delay", "0", "--pages", "1"]):
        done = run(site, *options, folder=folder, timeout=60)
        check(done.returncode == 1, "%s: status 1, not %d" % (options, done.returncode), done)
        check(done.stderr.strip() != "", "%s: a reason" % options, done)


def case_hang():
    site = Site({"/": (200, page(link("/hang.htm"), "accueil"))}, hang=True)
    folder = tempfile.mkdtemp()
    report = os.path.join(folder, "r.jsonl")
    done = run(site, "--pages", "2", "--report", report, folder=folder)
    check(done.returncode == 2, "a page given up breaks the run: %d" % done.returncode, done)
    hang = [line for line in pages_of(report_lines(report)) if line["url"].endswith("/hang.htm")]
    check(hang and hang[0]["outcome"] == "given_up" and hang[0]["load_ms"] >= 59000,
          "the page that never finishes is given up after a minute: %s" % hang, done)


def case_offscreen_vs_xvfb():
    if not shutil.which("xvfb-run"):
        fail("xvfb-run is needed")
    site = Site(wide_site())
    paths = []
    for platform in ("offscreen", "xvfb"):
        folder = tempfile.mkdtemp()
        report = os.path.join(folder, "r.jsonl")
        done = run(site, "--pages", "5", "--report", report, "--seed", "3", platform=platform,
                   folder=folder)
        check(done.returncode == 0, "%s: %d" % (platform, done.returncode), done)
        paths.append([line["url"] for line in pages_of(report_lines(report))])
    check(paths[0] == paths[1], "offscreen and Xvfb show the same pages: %s" % paths)


{"faults": case_faults, "clean": case_clean, "hang": case_hang, "seeds": case_seeds, "errors": case_errors,
 "offscreen-vs-xvfb": case_offscreen_vs_xvfb}[CASE]()
print("ok")
