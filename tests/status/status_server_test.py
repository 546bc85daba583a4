#!/usr/bin/python3
"""The built program's status server, asked by its real clients: curl for every path, promtool
for the figures, raw sockets for the clients that misbehave.

    status_server_test.py PROGRAM CASE

CASE is one of: paths, health, tls, taken-port, hostile.
"""
import http.server
import json
import os
import re
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import time

PROGRAM = sys.argv[1]
CASE = sys.argv[2]


def page(body, title):
    return ("<!DOCTYPE html><html><head><meta charset='utf-8'><title>%s</title></head>"
            "<body>%s</body></html>" % (title, body)).encode()


# Three pages in a ring, one of whose links is gone.
SITE = {
    "/": (200, page("<a href='/a.htm'>a</a>", "accueil")),
    "/a.htm": (200, page("<a href='/gone.htm'>b</a>", "a")),
    "/gone.htm": (404, page("<a href='/'>accueil</a>", "absente")),
}


class Site(http.server.ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True

    def __init__(self, port=0):
        self.requests = []
        super().__init__(("127.0.0.1", port), Handler)
        threading.Thread(target=self.serve_forever, daemon=True).start()

    def url(self):
        return "http://127.0.0.1:%d/" % self.server_address[1]

    def stop(self):
        self.shutdown()
        self.server_close()


class Handler(http.server.BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def do_GET(self):
        self.server.requests.append((time.monotonic(), self.path))
        status, body = SITE.get(self.path, (404, page("", "introuvable")))
        self.send_response(status)
        self.send_header("Content-Type", "text/html; charset=utf-8")
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Cache-Control", "no-store")
        self.end_headers()
        self.wfile.write(body)


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


class Program:
    """The built program in a folder of its own, which holds its settings: a kiosk on the
    offscreen platform that walks the site every second."""

    def __init__(self, site, status=None, config=""):
        self.folder = tempfile.mkdtemp()
        program_dir = os.path.join(self.folder, "program")
        os.mkdir(program_dir)
        shutil.copy(PROGRAM, program_dir)
        shutil.copy(os.path.join(os.path.dirname(PROGRAM), "welcome.htm"), program_dir)
        with open(os.path.join(program_dir, "Flanoir.cfg"), "w", encoding="utf-8") as cfg:
            cfg.write("[General]\r\nBaseUrl=%s\r\nDelay=1\r\n%s" % (site.url(), config))
        environment = dict(os.environ)
        environment.update(HOME=self.folder, QT_QPA_PLATFORM="offscreen",
                           XDG_CONFIG_HOME=os.path.join(self.folder, "config"),
                           XDG_CONFIG_DIRS=os.path.join(self.folder, "etc"))
        command = [os.path.join(program_dir, os.path.basename(PROGRAM)), "--kiosk",
                   "--type", ".htm", "--type", ""]
        if status:
            command += ["--status", status]
        self.log_path = os.path.join(self.folder, "stderr.log")
        self.log = open(self.log_path, "wb")
        self.process = subprocess.Popen(command, env=environment, cwd=self.folder,
                                        stdout=self.log, stderr=self.log)

    def journal(self):
        with open(self.log_path, encoding="utf-8", errors="replace") as log:
            return log.read()

    def end(self):
        self.process.terminate()
        try:
            self.process.wait(30)
        except subprocess.TimeoutExpired:
            self.process.kill()
        self.log.close()


def fail(message, program=None):
    if program is not None:
        journal = "\n".join(line for line in program.journal().splitlines()
                            if line.startswith("flanoir"))
        message += "\n--- journal\n" + journal[-4000:]
        program.end()
    print("FAILED: " + message)
    sys.exit(1)


def check(condition, message, program=None):
    if not condition:
        fail(message, program)


def curl(url, *options):
    """Status, headers (lower-case names) and body, as curl got them."""
    done = subprocess.run(["curl", "-s", "-D", "-", "--max-time", "20"] + list(options) + [url],
                          capture_output=True, timeout=30)
    if done.returncode != 0:
        return None, {}, b""
    return split_answer(done.stdout)


def split_answer(answer):
    head, _, body = answer.partition(b"\r\n\r\n")
    lines = head.decode("latin-1").split("\r\n")
    headers = {}
    for line in lines[1:]:
        name, _, value = line.partition(":")
        headers[name.strip().lower()] = value.strip()
    return int(lines[0].split()[1]), headers, body


def raw_head(port, path):
    with socket.create_connection(("127.0.0.1", port), timeout=20) as connection:
        connection.sendall(("HEAD %s HTTP/1.1\r\nHost: 127.0.0.1:%d\r\n\r\n"
                            % (path, port)).encode())
        answer = b""
        while True:
            chunk = connection.recv(65536)
            if not chunk:
                break
            answer += chunk
    return split_answer(answer)


def wait_for(condition, seconds):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if condition():
            return True
        time.sleep(0.2)
    return condition()


def health(base):
    status, _, body = curl(base + "health")
    return status, (json.loads(body) if status in (200, 503) else None)


def figure(text, sample):
    match = re.search("^%s (\\S+)$" % re.escape(sample), text, re.MULTILINE)
    return float(match.group(1)) if match else None


def case_paths():
    site = Site()
    port = free_port()
    program = Program(site, "127.0.0.1:%d" % port)
    base = "http://127.0.0.1:%d/" % port
    check(wait_for(lambda: any(path == "/gone.htm" for _, path in site.requests)
                   and health(base)[0] == 200, 60),
          "the walk reached the broken page and the server answers", program)

    for path, expected_type in (("", "text/html"), ("status", "application/json"),
                                ("health", "application/json"), ("metrics", "text/plain"),
                                ("screenshot.png", "image/png")):
        status, headers, body = curl(base + path)
        check(status in (200, 503) and headers.get("content-type", "").startswith(expected_type),
              "/%s: %s %s" % (path, status, headers), program)
        check(headers.get("cache-control") == "no-store", "/%s is not to be stored" % path,
              program)
        # HEAD: the same headers, and nothing after them before the server closes.
        status, headers, body = raw_head(port, "/" + path)
        check(status in (200, 503) and body == b"" and int(headers.get("content-length", 0)) > 0,
              "HEAD /%s: %s, %d bytes of body" % (path, status, len(body)), program)
    status, headers, body = curl(base)
    policy = headers.get("content-security-policy", "")
    check(policy.startswith("default-src 'none'") and b"<html lang=\"fr\"" in body,
          "the page in French, and its policy: %s" % policy, program)
    check(curl(base + "status", "-X", "POST", "-d", "x=1")[0] == 405, "POST is refused", program)
    check(curl(base + "status", "-X", "DELETE")[0] == 405, "DELETE is refused", program)
    check(curl(base + "nothing")[0] == 404, "an unknown path is not found", program)
    check(curl(base + "status", "-H", "Host: rebound.example:%d" % port)[0] == 421,
          "a Host header that names another server is refused", program)

    status, _, body = curl(base + "status")
    facts = json.loads(body)
    check(facts["mode"] == "kiosk" and facts["steps"] >= 2 and facts["pages"] >= 3
          and any("404" in error["message"] for error in facts["last_errors"]),
          "the facts of the walk: %s" % facts, program)

    _, _, metrics = curl(base + "metrics")
    text = metrics.decode()
    linted = subprocess.run(["promtool", "check", "metrics"], input=metrics,
                            capture_output=True)
    check(linted.returncode == 0, "promtool check metrics: %s%s"
          % (linted.stdout.decode(), linted.stderr.decode()), program)
    steps = figure(text, "flanoir_steps_total")
    broken = figure(text, 'flanoir_pages_total{outcome="http_error",status_class="4xx"}')
    check(steps >= 2 and broken >= 1, "the counters moved: steps %s, 4xx %s" % (steps, broken),
          program)
    check(wait_for(lambda: figure(curl(base + "metrics")[2].decode(), "flanoir_steps_total")
                   > steps, 20), "the steps counter goes on as the walk does", program)
    program.end()


def case_health():
    site = Site()
    site_port = site.server_address[1]
    port = free_port()
    program = Program(site, "127.0.0.1:%d" % port)
    base = "http://127.0.0.1:%d/" % port
    check(wait_for(lambda: health(base)[0] == 200 and len(site.requests) >= 2, 60),
          "healthy while the site answers", program)
    site.stop()
    check(wait_for(lambda: health(base) == (503, {"healthy": False, "reason": "pages_failing"}),
                   60), "503 once the site stopped answering: %s" % (health(base),), program)
    site = Site(site_port)
    check(wait_for(lambda: health(base) == (200, {"healthy": True, "reason": "walking"}), 60),
          "200 again at the next page that loads: %s" % (health(base),), program)
    program.end()


def write_private(folder, name, text, mode=0o600):
    path = os.path.join(folder, name)
    with open(path, "w", encoding="ascii") as file:
        file.write(text)
    os.chmod(path, mode)
    return path


def case_tls():
    site = Site()
    keys = tempfile.mkdtemp()
    certificate = os.path.join(keys, "kiosk.pem")
    key = os.path.join(keys, "kiosk.key")
    subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2",
                    "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1",
                    "-keyout", key, "-out", certificate], check=True, capture_output=True)
    token = "fleet-token-0123456789abcdef"
    token_file = write_private(keys, "flanoir.token", token + "\n")

    # Away from the loopback without a token, with one that others may read, or without a
    # certificate: no listening, and the journal says why.
    shared_token = write_private(keys, "shared.token", token, 0o644)
    https = "Certificate=%s\r\nKey=%s\r\n" % (certificate, key)
    for lines, reason in (("", "sans jeton"),
                          ("TokenFile=%s\r\n" % shared_token, "lisible par d'autres"),
                          ("TokenFile=%s\r\n" % token_file, "HTTPS")):
        port = free_port()
        with_https = https if reason != "HTTPS" else ""
        program = Program(site, config="[Status]\r\nListen=0.0.0.0:%d\r\n%s%s"
                          % (port, lines, with_https))
        check(wait_for(lambda: "Serveur d'état inactif" in program.journal(), 60),
              "no listening, and why (%s)" % reason, program)
        journal = program.journal()
        check(reason in journal and token not in journal, "the reason, never the token",
              program)
        check(curl("http://127.0.0.1:%d/health" % port)[0] is None
              and curl("https://127.0.0.1:%d/health" % port, "-k")[0] is None,
              "nothing listens on port %d" % port, program)
        program.end()

    port = free_port()
    program = Program(site, config="[Status]\r\nListen=0.0.0.0:%d\r\nTokenFile=%s\r\n"
                      "Certificate=%s\r\nKey=%s\r\n" % (port, token_file, certificate, key))
    base = "https://127.0.0.1:%d/" % port
    tls = ["--cacert", certificate]
    check(wait_for(lambda: curl(base + "health", *tls)[0] == 401, 60),
          "HTTPS, and a request without the token refused", program)
    status, headers, _ = curl(base + "status", *tls)
    check(headers.get("www-authenticate", "").startswith("Basic"),
          "a person's browser is asked for the token: %s" % headers, program)
    for options, expected in ((["-H", "Authorization: Bearer " + token], 200),
                              (["-u", "ops:" + token], 200),
                              (["-H", "Authorization: Bearer " + token[:-1]], 401),
                              (["-u", "ops:wrong"], 401)):
        status, _, _ = curl(base + "status", *(tls + options))
        check(status == expected, "%s: %s instead of %s" % (options[1][:20], status, expected),
              program)
    check(curl("http://127.0.0.1:%d/health" % port)[0] is None,
          "plain HTTP gets no answer", program)
    check(token not in program.journal(), "the token is never in the journal", program)
    program.end()


def case_taken_port():
    site = Site()
    taken = socket.socket()
    taken.bind(("127.0.0.1", 0))
    taken.listen()
    port = taken.getsockname()[1]
    program = Program(site, "127.0.0.1:%d" % port)
    check(wait_for(lambda: "Serveur d'état inactif" in program.journal(), 60),
          "the taken port is in the journal", program)
    count = len(site.requests)
    check(wait_for(lambda: len(site.requests) >= count + 3, 30),
          "the walk goes on without its server", program)
    check(program.process.poll() is None, "the program runs on", program)
    taken.close()
    program.end()


def step_gaps(site, since):
    times = [moment for moment, _ in site.requests if moment >= since]
    return [later - earlier for earlier, later in zip(times, times[1:])]


def case_hostile():
    site = Site()
    port = free_port()
    program = Program(site, "127.0.0.1:%d" % port)
    base = "http://127.0.0.1:%d/" % port
    check(wait_for(lambda: health(base)[0] == 200 and len(site.requests) >= 3, 60),
          "walking and answering", program)
    started = time.monotonic()

    # A client that sends its request one byte a second.
    slow = socket.create_connection(("127.0.0.1", port))
    slow.settimeout(1)
    request = ("GET /status HTTP/1.1\r\nHost: 127.0.0.1:%d\r\n\r\n" % port).encode()
    cut_after = None
    for index in range(len(request)):
        try:
            slow.send(request[index:index + 1])
            if slow.recv(1) == b"":
                cut_after = time.monotonic() - started
                break
        except socket.timeout:
            continue
        except OSError:
            cut_after = time.monotonic() - started
            break
    slow.close()
    check(cut_after is not None and cut_after < 8,
          "the slow client is cut within 5 s of its opening: %s" % cut_after, program)

    # A flood of connections, held open.
    flood = []
    for _ in range(300):
        try:
            flood.append(socket.create_connection(("127.0.0.1", port), timeout=2))
        except OSError:
            break
    # A header of a megabyte, and garbage.
    big = socket.create_connection(("127.0.0.1", port))
    big.settimeout(10)
    answer = b""
    try:
        big.sendall(b"GET /status HTTP/1.1\r\nHost: 127.0.0.1:%d\r\nX-Big: " % port
                    + b"a" * (1 << 20) + b"\r\n\r\n")
    except OSError:
        pass
    try:
        answer = big.recv(100)
    except OSError:
        pass
    big.close()
    check(not answer.startswith(b"HTTP/1.1 200"), "the megabyte header is refused: %r" % answer,
          program)
    garbage = socket.create_connection(("127.0.0.1", port))
    garbage.sendall(os.urandom(4096))
    garbage.close()
    time.sleep(6)
    for connection in flood:
        connection.close()

    gaps = step_gaps(site, started)
    check(len(gaps) >= 5 and max(gaps) < 4,
          "the walk steps on time through it all (delay 1 s): gaps %s"
          % ["%.1f" % gap for gap in gaps], program)
    check(wait_for(lambda: health(base)[0] == 200, 15), "the server answers again", program)
    troubles = [line for line in program.journal().splitlines()
                if line.startswith("flanoir.status: Serveur d'état :")]
    check(len(troubles) <= 1, "one journal line, not one per client: %s" % troubles, program)
    program.end()


CASES = {"paths": case_paths, "health": case_health, "tls": case_tls,
         "taken-port": case_taken_port, "hostile": case_hostile}
CASES[CASE]()
print("ok: " + CASE)
