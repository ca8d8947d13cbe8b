"""What the stand-in registers share: their state file, written so that a process killed at
any moment leaves either the old state or the new one; a log of one JSON object per line;
knobs read from a file at every use; the fiscal storage of a register; and a loopback HTTP
server with the transport faults every HTTP stand-in offers."""

import base64
import ipaddress
import json
import os
import socket
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

MAX_FILE_BYTES = 16 * 1024 * 1024
MAX_REQUEST_BYTES = 1024 * 1024
DAY_SECONDS = 24 * 3600
LAST_DOCUMENT_NUMBER = 4294967295


def read_json_file(path, default):
    """The file's JSON value; `default` when the file does not exist."""
    try:
        with open(path, "rb") as f:
            data = f.read(MAX_FILE_BYTES + 1)
    except FileNotFoundError:
        return default
    if len(data) > MAX_FILE_BYTES:
        raise ValueError(f"{path} is larger than {MAX_FILE_BYTES} bytes")
    return json.loads(data.decode("utf-8"))


def write_json_atomically(path, value):
    """Temporary file, fsync, rename over `path`, fsync of the folder."""
    folder = os.path.dirname(os.path.abspath(path))
    temp = f"{path}.tmp.{os.getpid()}.{threading.get_ident()}"
    with open(temp, "w", encoding="utf-8") as f:
        json.dump(value, f, ensure_ascii=False, indent=2)
        f.write("\n")
        f.flush()
        os.fsync(f.fileno())
    os.replace(temp, path)
    fd = os.open(folder, os.O_RDONLY | os.O_DIRECTORY)
    try:
        os.fsync(fd)
    finally:
        os.close(fd)


class JsonLog:
    """Appends one JSON object per line, each in one write, so lines never interleave."""

    def __init__(self, path):
        self.path = path

    def write(self, **fields):
        if not self.path:
            return
        line = json.dumps({"pid": os.getpid(), "time": round(time.time(), 3), **fields},
                          ensure_ascii=False) + "\n"
        fd = os.open(self.path, os.O_WRONLY | os.O_CREAT | os.O_APPEND | os.O_CLOEXEC, 0o600)
        try:
            os.write(fd, line.encode("utf-8"))
        finally:
            os.close(fd)


class Knobs:
    """Fault injection: a JSON object of entries keyed by what they apply to, read from its
    file at every use (or kept in memory when there is no file). An entry with "skip": N lets
    the first N matching uses through untouched; "times": N applies it to N uses after those.
    The counts start again whenever the knobs change."""

    def __init__(self, path=None):
        self.path = path
        self.text = "{}"
        self.last = None
        self.seen = {}
        self.lock = threading.Lock()

    def replace(self, text):
        """The control path's way in: checks the text and stores it in the file or memory."""
        value = json.loads(text)
        if not isinstance(value, dict):
            raise ValueError("knobs are a JSON object")
        with self.lock:
            if self.path:
                write_json_atomically(self.path, value)
            else:
                self.text = text

    def find(self, *keys):
        """The (key, entry) of the first key present whose window holds this use, else (None, {})."""
        with self.lock:
            text = self._read()
            if text != self.last:
                self.last = text
                self.seen = {}
            knobs = json.loads(text) if text.strip() else {}
            if not isinstance(knobs, dict):
                raise ValueError("knobs are a JSON object")
            for key in keys:
                entry = knobs.get(key)
                if entry is None:
                    continue
                seen = self.seen.get(key, 0)
                self.seen[key] = seen + 1
                skip = entry.get("skip", 0)
                times = entry.get("times")
                if seen < skip or (times is not None and seen >= skip + times):
                    return None, {}
                return key, entry
            return None, {}

    def _read(self):
        if not self.path:
            return self.text
        try:
            with open(self.path, "rb") as f:
                return f.read(MAX_FILE_BYTES).decode("utf-8")
        except FileNotFoundError:
            return "{}"


def fiscal_sign(fn_serial, number):
    """The register's fiscal sign of a document: up to ten digits, never 0."""
    value = 2166136261
    for byte in f"{fn_serial}:{number}".encode("utf-8"):
        value = ((value ^ byte) * 16777619) & 0xFFFFFFFF
    return str(value or 1)


# Why a register refused, as the stand-ins report it in their replies.
BAD_REQUEST = 1   # the command's content is not what the register takes
SHIFT_STATE = 2   # the shift state does not allow the command
OPEN_DOCUMENT = 3  # a document is still open (for VikiDriver: waiting to be printed)
FULL = 4          # the fiscal storage has no document number left


class RegisterRefusal(Exception):
    """The register refused a command; the text says why, for the log."""

    def __init__(self, why, code=BAD_REQUEST):
        super().__init__(why)
        self.code = code


class FiscalStorage:
    """The shift and the documents of one register, kept in its state file. Keys missing
    from the file take the defaults, so a test writes only what it wants different."""

    DEFAULTS = {
        "fn_serial": "9999078900000001",
        "inn": "7700000000",
        "paper": True,
        "shift": {"open": False, "number": 0, "opened_at": 0},
        "document_number": 0,
        "documents": [],
    }

    def __init__(self, path, serial):
        self.path = path
        self.serial = serial
        self.lock = threading.Lock()

    def load(self):
        state = read_json_file(self.path, {})
        if not isinstance(state, dict):
            raise ValueError("the state file is not a JSON object")
        merged = json.loads(json.dumps({"serial": self.serial, **self.DEFAULTS}))
        merged.update(state)
        merged["shift"] = {**self.DEFAULTS["shift"], **merged.get("shift", {})}
        return merged

    def save(self, state):
        write_json_atomically(self.path, state)

    @staticmethod
    def shift_state(state, now=None):
        """0 closed, 1 open, 2 open for 24 hours or more."""
        shift = state["shift"]
        if not shift["open"]:
            return 0
        now = time.time() if now is None else now
        return 2 if now >= shift["opened_at"] + DAY_SECONDS else 1

    @staticmethod
    def add_document(state, kind, **fields):
        """The next fiscal document; printed when the register has paper."""
        if state["document_number"] >= LAST_DOCUMENT_NUMBER:
            raise RegisterRefusal("the fiscal storage is full", FULL)
        state["document_number"] += 1
        number = state["document_number"]
        document = {
            "number": number,
            "kind": kind,
            "shift": state["shift"]["number"],
            "fiscal_sign": fiscal_sign(state["fn_serial"], number),
            "printed": bool(state["paper"]),
            "at": int(time.time()),
            **fields,
        }
        state["documents"].append(document)
        return document

    @classmethod
    def open_shift(cls, state, **fields):
        if state["shift"]["open"]:
            raise RegisterRefusal("the shift is already open", SHIFT_STATE)
        if state["document_number"] >= LAST_DOCUMENT_NUMBER:
            raise RegisterRefusal("the fiscal storage is full", FULL)
        state["shift"] = {"open": True, "number": state["shift"]["number"] + 1,
                          "opened_at": int(time.time())}
        return cls.add_document(state, "open_shift", **fields)

    @classmethod
    def close_shift(cls, state, **fields):
        if not state["shift"]["open"]:
            raise RegisterRefusal("the shift is closed", SHIFT_STATE)
        if state["document_number"] >= LAST_DOCUMENT_NUMBER:
            raise RegisterRefusal("the fiscal storage is full", FULL)
        state["shift"] = {**state["shift"], "open": False}
        return cls.add_document(state, "close_shift", **fields)


def sleep_hang(entry):
    time.sleep(float(entry.get("hang_seconds", 3600)))


class Request:
    def __init__(self, method, path, headers, body):
        self.method = method
        self.path = path
        self.headers = headers
        self.body = body

    def header(self, name):
        for key, value in self.headers:
            if key.lower() == name.lower():
                return value
        return None

    def for_log(self):
        entry = {"method": self.method, "path": self.path, "headers": dict(self.headers)}
        try:
            entry["body"] = self.body.decode("utf-8")
        except UnicodeDecodeError:
            entry["body_base64"] = base64.b64encode(self.body).decode("ascii")
        return entry


class Reply:
    def __init__(self, status=200, body=b"", content_type="application/json", headers=None):
        self.status = status
        self.body = body
        self.content_type = content_type
        self.headers = dict(headers or {})


class HttpStandIn:
    """A register behind HTTP on a loopback address. A subclass gives `knob_keys(request)`,
    `act(request, state, entry)` returning a Reply (and changing `state` in place), and
    `shape(reply, entry)` for its own odd replies. Transport knobs, common to all:
      "status": N (+ "body", "headers")  answer this and do nothing
      "hang": "before"|"after"           keep the connection, never answer (before or after acting)
      "drop": "before"|"after"           close the connection without answering
      "skip_action": true                answer as if done, leave the register unchanged
      "body": text                       replace the reply body (after acting)
      "body_bytes": N                    pad or build the reply body to exactly N bytes
      "declared_length": N               announce this Content-Length, send the body, close
      "chunked": true                    send the body chunked, without Content-Length
      "headers": {...}                   extra reply headers
      "act_after": S                     accept the request, act on it only S seconds later,
                                         whether or not the client is still there, then answer
    The control paths, for tests only: PUT /_stand_in/knobs (a JSON object) replaces the
    knobs; GET /_stand_in/state returns the register's state."""

    CONTROL = "/_stand_in/"

    def __init__(self, storage, knobs, log):
        self.storage = storage
        self.knobs = knobs
        self.log = log

    def handle(self, handler, method):
        request = read_request(handler, method)
        if request is None:
            return
        if request.path.startswith(self.CONTROL):
            return self.control(handler, request)
        logged = request.for_log()
        try:
            key, entry = self.knobs.find(*self.knob_keys(request), "*")
        except (OSError, ValueError) as error:
            reply = Reply(500, f"stand-in knobs unusable: {error!r}".encode("utf-8"), "text/plain")
            self.log.write(**logged, reply_status=500, reply=reply.body.decode("utf-8"))
            return send(handler, reply, {})
        if key:
            logged["knob"] = key
        if self.transport_before(handler, entry, logged):
            return
        if "act_after" in entry:
            self.hold(entry, logged)
        if "status" in entry:
            reply = Reply(int(entry["status"]), entry.get("body", "").encode("utf-8"),
                          headers=entry.get("headers"))
        else:
            try:
                reply = self.shape(self.act_on_state(request, entry), entry)
            except (OSError, ValueError, KeyError, TypeError) as error:
                # A state file the test broke: said loudly, in the reply and the log.
                reply = Reply(500, f"stand-in failure: {error!r}".encode("utf-8"), "text/plain")
            if "body" in entry:
                reply.body = entry["body"].encode("utf-8")
            if "body_bytes" in entry:
                reply.body = sized_body(reply.body, int(entry["body_bytes"]))
            reply.headers.update(entry.get("headers", {}))
        logged["reply_status"] = reply.status
        logged["reply"] = reply.body[:4096].decode("utf-8", "replace")
        logged["reply_bytes"] = len(reply.body)
        if entry.get("drop") == "after" or entry.get("hang") == "after":
            moment = "drop" if entry.get("drop") == "after" else "hang"
            self.log.write(**logged, transport=f"{moment} after acting")
            return cut_off(handler, moment, entry)
        self.log.write(**logged)
        try:
            send(handler, reply, entry)
        except OSError:
            pass  # a client that gave up while the request was held; what was done stays done

    def hold(self, entry, logged):
        """A service that accepted the request and gets to it later: the acceptance is logged
        at once ("acts_after"), the request's own line once it was carried out ("held_for")."""
        seconds = float(entry["act_after"])
        self.log.write(acts_after=seconds)
        time.sleep(seconds)
        logged["held_for"] = seconds

    def act_on_state(self, request, entry):
        with self.storage.lock:
            state = self.storage.load()
            before = json.dumps(state, sort_keys=True)
            reply = self.act(request, state, entry)
            if not entry.get("skip_action") and json.dumps(state, sort_keys=True) != before:
                self.storage.save(state)
        return reply

    def transport_before(self, handler, entry, logged):
        for moment in ("drop", "hang"):
            if entry.get(moment) == "before":
                self.log.write(**logged, transport=f"{moment} before acting")
                cut_off(handler, moment, entry)
                return True
        return False

    def control(self, handler, request):
        what = request.path[len(self.CONTROL):]
        try:
            if what == "knobs" and request.method == "PUT":
                self.knobs.replace(request.body.decode("utf-8"))
                return send(handler, Reply(204), {})
            if what == "state" and request.method == "GET":
                with self.storage.lock:
                    body = json.dumps(self.storage.load(), ensure_ascii=False).encode("utf-8")
                return send(handler, Reply(200, body), {})
        except ValueError as error:
            return send(handler, Reply(400, str(error).encode("utf-8"), "text/plain"), {})
        send(handler, Reply(404), {})

    def knob_keys(self, request):
        raise NotImplementedError

    def act(self, request, state, entry):
        raise NotImplementedError

    def shape(self, reply, entry):
        return reply


def read_request(handler, method):
    """The request with its body, or None after answering a request the stand-in will not
    read: a body without Content-Length or larger than MAX_REQUEST_BYTES."""
    length = handler.headers.get("Content-Length")
    if handler.headers.get("Transfer-Encoding") or (length is None and method in ("POST", "PUT")):
        send(handler, Reply(411), {})
        return None
    try:
        size = int(length or 0)
    except ValueError:
        size = -1
    if size < 0 or size > MAX_REQUEST_BYTES:
        send(handler, Reply(413), {})
        return None
    body = handler.rfile.read(size) if size else b""
    return Request(method, handler.path, list(handler.headers.items()), body)


def sized_body(body, size):
    """Exactly `size` bytes: the body cut, or padded with spaces after it (still the same JSON
    or XML value, only longer)."""
    return body[:size] if len(body) >= size else body + b" " * (size - len(body))


def send(handler, reply, entry):
    handler.send_response(reply.status)
    if reply.body or reply.status not in (204, 304):
        handler.send_header("Content-Type", reply.content_type)
    chunked = bool(entry.get("chunked"))
    if chunked:
        handler.send_header("Transfer-Encoding", "chunked")
    elif "declared_length" in entry:
        handler.send_header("Content-Length", str(int(entry["declared_length"])))
        handler.send_header("Connection", "close")
        handler.close_connection = True
    elif reply.status != 204:
        handler.send_header("Content-Length", str(len(reply.body)))
    for name, value in reply.headers.items():
        handler.send_header(name, value)
    handler.end_headers()
    if chunked:
        for start in range(0, len(reply.body), 8192):
            chunk = reply.body[start:start + 8192]
            handler.wfile.write(b"%x\r\n%s\r\n" % (len(chunk), chunk))
        handler.wfile.write(b"0\r\n\r\n")
    elif reply.status != 204:
        handler.wfile.write(reply.body)
    handler.wfile.flush()


def cut_off(handler, how, entry):
    """Ends the exchange without an answer: "drop" closes the connection at once, "hang"
    first keeps it open far past any client's deadline."""
    if how == "hang":
        sleep_hang(entry)
    handler.close_connection = True
    try:
        handler.connection.shutdown(socket.SHUT_RDWR)
    except OSError:
        pass


class _Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    timeout = 120  # an idle or half-sent request does not hold its thread for ever

    def do_POST(self):
        self.server.stand_in.handle(self, "POST")

    def do_GET(self):
        self.server.stand_in.handle(self, "GET")

    def do_PUT(self):
        self.server.stand_in.handle(self, "PUT")

    def log_message(self, format, *args):
        pass


def serve(stand_in, host, port, port_file=None, reuse_port=False):
    """Serves on a loopback address only; prints the bound port as the first line of standard
    output (and writes it to `port_file`), then serves until killed. With `reuse_port` the port
    may be bound by another socket of the same user too (SO_REUSEPORT): a test holds it so with
    a socket that never listens while it stops the stand-in and starts it again there, and no
    other process can take the port meanwhile."""
    if not ipaddress.ip_address(host).is_loopback:
        raise SystemExit(f"refusing to listen on {host}: stand-ins serve loopback addresses only")
    server = ThreadingHTTPServer((host, port), _Handler, bind_and_activate=False)
    server.allow_reuse_port = reuse_port
    try:
        server.server_bind()
        server.server_activate()
    except OSError:
        server.server_close()
        raise
    server.daemon_threads = True
    server.stand_in = stand_in
    bound = server.server_address[1]
    if port_file:
        with open(port_file + ".tmp", "w") as f:
            f.write(f"{bound}\n")
        os.replace(port_file + ".tmp", port_file)
    print(bound, flush=True)
    server.serve_forever()


def common_arguments(parser, default_port):
    parser.add_argument("--host", default="127.0.0.1", help="loopback address to listen on")
    parser.add_argument("--port", type=int, default=default_port, help="0 picks a free port")
    parser.add_argument("--port-file", help="also write the bound port to this file")
    parser.add_argument("--state", required=True, help="the register's state file (JSON)")
    parser.add_argument("--log", help="append one JSON line per request to this file")
    parser.add_argument("--knobs", help="knobs file (JSON), read at every request")
    parser.add_argument("--serial", help="the register's serial number when the state has none")
    parser.add_argument("--reuse-port", action="store_true",
                        help="let another socket of the same user bind the port too (SO_REUSEPORT)")
