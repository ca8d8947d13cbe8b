#!/usr/bin/env python3
"""A loopback web server for the HTTP client's tests.

Listens on 127.0.0.1 on a free port, over TLS when given a certificate and key, prints the
port on its first line and serves until its standard input closes.

  /bytes?n=N[&length=0]  200 with N bytes of "x"; with length=0 without Content-Length, the
                         body ending with the connection
  /redirect              302 to a loopback address nobody listens on
  /echo                  200 with the method, the X-Token header and the request body, one a line
  /drop-if-reused?key=K  on a connection that served an earlier request: counted under K and
                         the connection closed without an answer, as a server closes an idle
                         kept-alive connection just as a request comes; on a new one counted
                         and answered 200 "fresh"
  /count?key=K           200 with how many requests /drop-if-reused counted under K
"""
import http.server
import socket
import ssl
import sys
import threading
import urllib.parse

counts = {}
counts_lock = threading.Lock()


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def setup(self):
        super().setup()
        self.served = 0

    def log_message(self, *args):
        pass

    def do_GET(self):
        self.route(b"")

    def do_POST(self):
        self.route(self.rfile.read(int(self.headers.get("Content-Length", "0"))))

    def answer(self, status, body, headers=(), length=True):
        self.send_response(status)
        for name, value in headers:
            self.send_header(name, value)
        if length:
            self.send_header("Content-Length", str(len(body)))
        else:
            self.send_header("Connection", "close")
            self.close_connection = True
        self.end_headers()
        self.wfile.write(body)

    def route(self, body):
        self.served += 1
        url = urllib.parse.urlsplit(self.path)
        query = dict(urllib.parse.parse_qsl(url.query))
        if url.path == "/drop-if-reused":
            with counts_lock:
                counts[query["key"]] = counts.get(query["key"], 0) + 1
            if self.served > 1:
                self.close_connection = True
                self.connection.shutdown(socket.SHUT_RDWR)
            else:
                self.answer(200, b"fresh")
            return
        if url.path == "/count":
            with counts_lock:
                self.answer(200, str(counts.get(query["key"], 0)).encode())
            return
        if url.path == "/bytes":
            data = b"x" * int(query["n"])
            self.answer(200, data, [("Content-Type", "application/octet-stream")], query.get("length") != "0")
        elif url.path == "/redirect":
            self.answer(302, b"moved", [("Location", "https://127.0.0.1:1/next")])
        elif url.path == "/echo":
            token = self.headers.get("X-Token", "").encode()
            self.answer(200, self.command.encode() + b"\n" + token + b"\n" + body)
        else:
            self.answer(404, b"")


def main():
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    if len(sys.argv) == 3:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(sys.argv[1], sys.argv[2])
        # The handshake runs on the request's own thread, so one that fails holds nobody.
        server.socket = context.wrap_socket(server.socket, server_side=True, do_handshake_on_connect=False)
    print(server.server_address[1], flush=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    sys.stdin.read()
    server.shutdown()


if __name__ == "__main__":
    main()
