"""HTTP/1.1 over TLS on loopback, one thread per connection, keep-alive.

The handler reads one request, logs it, lets a knob change its fate, asks the application for
the answer and writes it with the framing the knob asks for.
"""

import ipaddress
import itertools
import socket
import ssl
import sys
import threading
import time
import traceback
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

from knobs import KnobError
from wire import Request, Response

MAX_REQUEST_BODY = 16 * 1024 * 1024
CHUNK = 64 * 1024


class _Refused(Exception):
    def __init__(self, status, reason):
        super().__init__(reason)
        self.status = status
        self.reason = reason


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "BrovikStandIn/1"
    sys_version = ""
    timeout = 60  # an idle keep-alive connection is closed after this
    # The head and the body go out in separate writes; with Nagle's algorithm the body's last
    # segment waits for the client's delayed acknowledgement, up to 40 ms an answer, as a
    # production server (which sets TCP_NODELAY) never makes it wait.
    disable_nagle_algorithm = True

    def setup(self):
        super().setup()
        self.connection_id = next(self.server.connection_ids)
        self.requests_served = 0

    def log_message(self, fmt, *args):
        if self.server.verbose:
            sys.stderr.write("standin: " + (fmt % args) + "\n")

    def do_GET(self):
        self._serve()

    do_POST = do_PUT = do_DELETE = do_PATCH = do_HEAD = do_OPTIONS = do_GET

    def _read_body(self):
        if "chunked" in (self.headers.get("Transfer-Encoding") or "").lower():
            parts, size = [], 0
            while True:
                line = self.rfile.readline(1024)
                try:
                    n = int(line.split(b";")[0].strip(), 16)
                except ValueError:
                    raise _Refused(400, "bad chunk size")
                if n == 0:
                    while self.rfile.readline(1024).strip():
                        pass
                    return b"".join(parts)
                size += n
                if size > MAX_REQUEST_BODY:
                    raise _Refused(413, "request body too large")
                parts.append(self.rfile.read(n))
                self.rfile.readline(1024)
        length = self.headers.get("Content-Length")
        if length is None:
            return b""
        try:
            n = int(length)
        except ValueError:
            raise _Refused(400, "bad Content-Length")
        if n < 0 or n > MAX_REQUEST_BODY:
            raise _Refused(413, "request body too large")
        return self.rfile.read(n)

    def _serve(self):
        self.requests_served += 1
        app = self.server.app
        try:
            body = self._read_body()
        except _Refused as e:
            self.close_connection = True
            self._write(Response.error(e.status, "bad_request", e.reason))
            return
        req = Request(self.command, self.path, self.request_version, list(self.headers.items()), body,
                      reused=self.requests_served > 1)
        if req.path.startswith("/__test/"):
            self._write(app.control(req))
            return
        if self.server.control_only:
            self._write(Response.error(404, "not_found", "this port serves only /__test/"))
            return
        entry = app.log.begin(req, self.connection_id, self.requests_served)
        knob = app.knobs.take(req)
        if knob and knob.delay_phase == "before":
            time.sleep(knob.delay_ms / 1000)
        if knob and knob.action == "drop":
            self._drop()
            app.log.finish(entry, None, knob, "dropped before the service acted")
            return
        resp = knob.override() if knob and knob.replaces_answer() else self._answer(app, req)
        if knob and knob.action == "drop_reply":
            self._drop()
            app.log.finish(entry, None, knob, "service acted, answer dropped")
            return
        if knob and knob.delay_phase == "after":
            time.sleep(knob.delay_ms / 1000)
        try:
            if knob:
                resp = knob.shape(resp)
        except KnobError as e:
            resp = Response.error(500, "knob", str(e))
        framing = knob.framing if knob else "length"
        cut = knob.drop_after_bytes if knob else None
        outcome = "answered" if cut is None or cut >= len(resp.body) else f"cut after {cut} body bytes"
        app.log.finish(entry, resp.status, knob, outcome)
        self._write(resp, framing, cut)

    def _answer(self, app, req):
        try:
            return app.handle(req)
        except Exception:  # a fault of the stand-in itself: say so loudly, answer 500
            traceback.print_exc()
            return Response.error(500, "internal", "stand-in fault")

    def _write(self, resp, framing="length", cut=None):
        body = b"" if self.command == "HEAD" or resp.status in (204, 304) else resp.body
        self.send_response(resp.status)
        self.send_header("Content-Type", resp.content_type)
        self.send_header("Cache-Control", "no-store")
        for name, value in resp.headers:
            self.send_header(name, value)
        if framing == "chunked":
            self.send_header("Transfer-Encoding", "chunked")
        elif framing == "close":
            self.send_header("Connection", "close")
            self.close_connection = True
        else:
            self.send_header("Content-Length", str(len(resp.body)))
        self.end_headers()
        if cut is not None and cut < len(body):
            body = body[:cut]
        else:
            cut = None
        try:
            if framing == "chunked":
                for i in range(0, len(body), CHUNK):
                    piece = body[i:i + CHUNK]
                    self.wfile.write(b"%x\r\n%s\r\n" % (len(piece), piece))
                if cut is None:
                    self.wfile.write(b"0\r\n\r\n")
            else:
                self.wfile.write(body)
            self.wfile.flush()
        except OSError:
            self.close_connection = True
            return
        if cut is not None:
            self._drop()

    def _drop(self):
        """Ends the connection at the socket, without an answer or TLS close_notify."""
        self.close_connection = True
        try:
            self.wfile.flush()
        except OSError:
            pass
        try:
            self.connection.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass

    def finish(self):
        try:
            super().finish()
        except OSError:
            pass


class LoopbackServer(ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True
    request_queue_size = 64

    def __init__(self, bind, port, app, ssl_context, control_only=False, verbose=False):
        address = ipaddress.ip_address(bind)
        if not address.is_loopback:
            raise ValueError(f"{bind} is not a loopback address")
        self.address_family = socket.AF_INET6 if address.version == 6 else socket.AF_INET
        self.app = app
        self.ssl_context = ssl_context
        self.control_only = control_only
        self.verbose = verbose
        self.connection_ids = itertools.count(1)
        super().__init__((bind, port), Handler)

    @property
    def port(self):
        return self.server_address[1]

    def finish_request(self, request, client_address):
        # The handshake runs on the connection's own thread, so a slow or failing client
        # never holds up the accept loop.
        if self.ssl_context is None:
            self.RequestHandlerClass(request, client_address, self)
            return
        request.settimeout(10)
        try:
            tls = self.ssl_context.wrap_socket(request, server_side=True)
        except (ssl.SSLError, OSError) as e:
            if self.verbose:
                sys.stderr.write(f"standin: TLS handshake failed: {e}\n")
            request.close()
            return
        try:
            self.RequestHandlerClass(tls, client_address, self)
        finally:
            try:
                tls.close()
            except OSError:
                pass

    def handle_error(self, request, client_address):
        if self.verbose or not isinstance(sys.exc_info()[1], OSError):
            traceback.print_exc()

    def serve_in_thread(self):
        thread = threading.Thread(target=self.serve_forever, name=f"serve-{self.port}", daemon=True)
        thread.start()
        return thread


def tls_context(cert, key):
    ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    ctx.minimum_version = ssl.TLSVersion.TLSv1_2
    ctx.load_cert_chain(cert, key)
    ctx.set_alpn_protocols(["http/1.1"])
    return ctx
