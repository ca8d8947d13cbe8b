#!/usr/bin/python3
"""A loopback image server for the photo tests: HTTPS with the test run's certificate.

    /usr/bin/python3 photo_stand_in.py CERT KEY FOLDER

Listens on 127.0.0.1 on a free port, prints the port on its first line and serves until its
standard input closes. Whatever the host name asked for (the tests pin marketplace names to
this address), it answers:

  /file/NAME[?length=0]    FOLDER/NAME (404 when missing); with length=0 without
                           Content-Length, the body ending with the connection
  /cut/NAME                the status and the full Content-Length, then half the body, then
                           the connection closed
  /slow/NAME?ms=N          FOLDER/NAME after N milliseconds
  /held/NAME?gate=G        FOLDER/NAME once gate G is open (at most 30 s)
  /redirect/NAME           302 to /file/NAME
  /status/N                status N with a short body
  .../files/image?path=P   the service's endpoint: FOLDER/(last segment of P)
  /__waiting?gate=G        how many requests wait at gate G
  /__open?gate=G           opens gate G for every waiting and later request
  /__count?name=NAME       how many requests asked for NAME (any of the paths above)
"""
import collections
import http.server
import os
import ssl
import sys
import threading
import time
import urllib.parse

FOLDER = ""
LOCK = threading.Lock()
GATES = collections.defaultdict(threading.Event)
WAITING = collections.Counter()
COUNTS = collections.Counter()


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def answer(self, status, body, length=True, content_type="application/octet-stream"):
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        if length:
            self.send_header("Content-Length", str(len(body)))
        else:
            self.send_header("Connection", "close")
            self.close_connection = True
        self.end_headers()
        self.wfile.write(body)

    def file(self, name):
        path = os.path.join(FOLDER, os.path.basename(name))
        try:
            with open(path, "rb") as f:
                return f.read()
        except OSError:
            return None

    def serve(self, name, length=True):
        body = self.file(name)
        if body is None:
            self.answer(404, b"missing")
        else:
            self.answer(200, body, length)

    def do_GET(self):
        url = urllib.parse.urlsplit(self.path)
        query = dict(urllib.parse.parse_qsl(url.query))
        parts = url.path.split("/", 2)
        kind, name = (parts[1], parts[2]) if len(parts) == 3 else (url.path.strip("/"), "")
        if url.path.endswith("/files/image"):
            kind, name = "file", query.get("path", "").rsplit("/", 1)[-1]
        if name:
            with LOCK:
                COUNTS[name] += 1
        if kind == "file":
            self.serve(name, query.get("length") != "0")
        elif kind == "cut":
            body = self.file(name) or b""
            self.send_response(200)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body[: len(body) // 2])
            self.wfile.flush()
            self.close_connection = True
            self.connection.close()
        elif kind == "slow":
            time.sleep(int(query.get("ms", "0")) / 1000)
            self.serve(name)
        elif kind == "held":
            gate = query.get("gate", "")
            with LOCK:
                WAITING[gate] += 1
                event = GATES[gate]
            event.wait(30)
            with LOCK:
                WAITING[gate] -= 1
            self.serve(name)
        elif kind == "redirect":
            self.send_response(302)
            self.send_header("Location", "/file/" + name)
            self.send_header("Content-Length", "0")
            self.end_headers()
        elif kind == "status":
            self.answer(int(name), b"status")
        elif kind == "__waiting":
            with LOCK:
                self.answer(200, str(WAITING[query.get("gate", "")]).encode())
        elif kind == "__open":
            with LOCK:
                GATES[query.get("gate", "")].set()
            self.answer(200, b"open")
        elif kind == "__count":
            with LOCK:
                self.answer(200, str(COUNTS[query.get("name", "")]).encode())
        else:
            self.answer(404, b"unknown")


def main():
    global FOLDER
    cert, key, FOLDER = sys.argv[1:4]
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    # The handshake runs on the request's own thread, so a failed one holds nobody up.
    server.socket = context.wrap_socket(server.socket, server_side=True, do_handshake_on_connect=False)
    print(server.server_address[1], flush=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    sys.stdin.read()
    with LOCK:
        for gate in GATES.values():
            gate.set()
    server.shutdown()


if __name__ == "__main__":
    main()
