#!/usr/bin/env python3
"""A 127.0.0.1 site of pages that trap unattended browsers, with a log of every request.

Each trap lives under a folder of its own, which is the base URL of the walk that meets it:

  /reload/    index.htm links to trap.htm, which reloads itself every second (meta refresh) and
              links to next.htm.
  /pingpong/  index.htm links to a.htm; a.htm and b.htm send the browser to each other 0.5 s after
              their load event, and both link to out.htm.
  /stall/     the site a welcome page opens after the picture it asks for (/stall/picture.png)
              never came: that request is held open, unanswered, until the server stops.
              The base URL links to next.htm.
  /auth/      index.htm links to secret.htm, which answers 401 with a Basic challenge and a body
              that links to after.htm; after.htm links back to secret.htm.
  /dl/        the base URL links to report.htm only, which is answered as a download.
  /popup/     index.htm links to pop.htm, which opens popped-*.htm by script, inline and at its
              load event, and links to after.htm.

Every page asks for /beacon/<its path>?t=... at its load event. The base URL of each folder is
the same page as its index.htm. Nothing may be cached: every visit reaches the server.

Run alone, it prints its address and one line per request, for trying the pages by hand:
    python3 bench/traps/trap_server.py [--port N]
"""

import argparse
import http.server
import sys
import threading
import time

# The download's body: a marker no other file on the machine holds, long enough that a browser
# that kept it would have written some of it.
DOWNLOAD_MARKER = b"flanoir-trap-download-7f3c9a"
DOWNLOAD_BODY = (DOWNLOAD_MARKER + b"\n") * 4096
DOWNLOAD_NAME = "flanoir-trap-report.pdf"

BEACON = (
    "<script>window.addEventListener('load', function () {"
    " new Image().src = '/beacon' + location.pathname + '?t=' + Date.now(); });</script>"
)


def page(title, body, head=""):
    return (
        '<!DOCTYPE html><html lang="fr"><head><meta charset="utf-8">'
        f"<title>{title}</title>{head}{BEACON}</head><body><h1>{title}</h1>{body}</body></html>\n"
    ).encode()


def links(*targets):
    return "".join(f'<p><a href="{target}">{target}</a></p>' for target in targets)


PING_PONG = (
    "<script>window.addEventListener('load', function () {{"
    " setTimeout(function () {{ location.href = '{}'; }}, 500); }});</script>"
)
POP_UP = "<script>window.open('{}');</script>"
POP_UP_AT_LOAD = (
    "<script>window.addEventListener('load', function () {{ window.open('{}'); }});</script>"
)

# Path -> (status, extra headers, body). A folder's base URL ("/x/") serves its index.
PAGES = {
    "/reload/index.htm": (200, {}, page("Départ", links("trap.htm"))),
    "/reload/trap.htm": (
        200,
        {},
        page("Se recharge", links("next.htm"), '<meta http-equiv="refresh" content="1">'),
    ),
    "/reload/next.htm": (200, {}, page("Suite", links("index.htm"))),
    "/pingpong/index.htm": (200, {}, page("Départ", links("a.htm"))),
    "/pingpong/a.htm": (200, {}, page("A", links("out.htm") + PING_PONG.format("b.htm"))),
    "/pingpong/b.htm": (200, {}, page("B", links("out.htm") + PING_PONG.format("a.htm"))),
    "/pingpong/out.htm": (200, {}, page("Sortie", links("index.htm"))),
    "/stall/index.htm": (200, {}, page("Le site", links("next.htm"))),
    "/stall/next.htm": (200, {}, page("Suite", links("index.htm"))),
    "/auth/index.htm": (200, {}, page("Départ", links("secret.htm"))),
    "/auth/secret.htm": (
        401,
        {"WWW-Authenticate": 'Basic realm="Flanoir trap"'},
        page("Accès refusé", links("after.htm")),
    ),
    "/auth/after.htm": (200, {}, page("Après", links("secret.htm"))),
    "/dl/index.htm": (200, {}, page("Départ", links("report.htm"))),
    "/dl/report.htm": (
        200,
        {
            "Content-Type": "application/octet-stream",
            "Content-Disposition": f'attachment; filename="{DOWNLOAD_NAME}"',
        },
        DOWNLOAD_BODY,
    ),
    "/popup/index.htm": (200, {}, page("Départ", links("pop.htm"))),
    "/popup/pop.htm": (
        200,
        {},
        page(
            "Fenêtres",
            links("after.htm")
            + POP_UP.format("popped-inline.htm")
            + POP_UP_AT_LOAD.format("popped-load.htm"),
        ),
    ),
    "/popup/after.htm": (200, {}, page("Après", links("index.htm"))),
    "/popup/popped-inline.htm": (200, {}, page("Fenêtre", "")),
    "/popup/popped-load.htm": (200, {}, page("Fenêtre", "")),
}

STALLED = "/stall/picture.png"


class Request:
    __slots__ = ("ns", "path")

    def __init__(self, ns, path):
        self.ns, self.path = ns, path

    def seconds(self):
        return self.ns / 1e9


class TrapServer(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def __init__(self, port=0, echo=None):
        super().__init__(("127.0.0.1", port), Handler)
        self.requests = []
        self.lock = threading.Lock()
        self.changed = threading.Condition(self.lock)
        self.stopping = threading.Event()
        self.echo = echo

    def base(self):
        return f"http://127.0.0.1:{self.server_address[1]}"

    def record(self, method, target, status):
        entry = Request(time.monotonic_ns(), target.partition("?")[0])
        with self.changed:
            self.requests.append(entry)
            self.changed.notify_all()
        if self.echo:
            line = f"{entry.seconds():.3f}\t{method}\t{target}\t{status}"
            print(line, file=self.echo, flush=True)

    def snapshot(self, since=0):
        with self.lock:
            return self.requests[since:]

    def wait_for(self, predicate, timeout, since=0):
        """Waits until predicate(requests since `since`) is true; returns it, or None at timeout."""
        deadline = time.monotonic() + timeout
        with self.changed:
            while True:
                result = predicate(self.requests[since:])
                if result:
                    return result
                left = deadline - time.monotonic()
                if left <= 0:
                    return None
                self.changed.wait(left)

    def handle_error(self, request, client_address):
        # A browser that closes ends its kept-alive connections mid-request: not worth a trace.
        if not isinstance(sys.exc_info()[1], ConnectionError):
            super().handle_error(request, client_address)

    def stop(self):
        self.stopping.set()
        self.shutdown()
        self.server_close()


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, format, *args):
        pass

    def do_GET(self):
        self.answer(send_body=True)

    def do_HEAD(self):
        self.answer(send_body=False)

    def answer(self, send_body):
        path = self.path.partition("?")[0]
        if path == STALLED:
            self.server.record(self.command, self.path, 0)
            # Never answered; the browser gives up, or the server stops.
            self.server.stopping.wait()
            self.close_connection = True
            return
        if path.startswith("/beacon/"):
            self.server.record(self.command, self.path, 204)
            self.send_response(204)
            self.send_header("Cache-Control", "no-store")
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        if path.endswith("/") and path + "index.htm" in PAGES:
            path += "index.htm"
        status, headers, body = PAGES.get(path, (404, {}, page("Introuvable", "")))
        self.server.record(self.command, self.path, status)
        self.send_response(status)
        self.send_header("Content-Type", headers.get("Content-Type", "text/html; charset=utf-8"))
        for name, value in headers.items():
            if name != "Content-Type":
                self.send_header(name, value)
        self.send_header("Cache-Control", "no-store")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        if send_body:
            try:
                self.wfile.write(body)
            except (BrokenPipeError, ConnectionResetError):
                # A refused download may be cut short.
                self.close_connection = True


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--port", type=int, default=0, help="port on 127.0.0.1 (default: any)")
    options = parser.parse_args()
    server = TrapServer(options.port, echo=sys.stdout)
    print(f"serving {server.base()}/ (reload/ pingpong/ stall/ auth/ dl/ popup/)", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        server.stopping.set()
        server.server_close()


if __name__ == "__main__":
    main()
