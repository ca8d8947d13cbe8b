"""Faults that tests inject per path, and the log of every request the service received.

A knob names which requests it catches (method, path, query pairs) and what happens to them:
a status in place of the real answer, a delay, a connection dropped before or after the
service acted, a body cut short, malformed, replaced or padded to an exact size, and the
framing of the body (length, chunked, or ended by closing the connection).
"""

import base64
import json
import threading
import time

from wire import Response, error_body

KNOB_KEYS = {
    "match", "skip", "times", "delay_ms", "delay_phase", "action", "status", "body", "body_base64",
    "body_json", "content_type", "malformed", "pad_to", "framing", "headers", "drop_after_bytes",
}
ACTIONS = ("respond", "drop", "drop_reply")
FRAMINGS = ("length", "chunked", "close")
MAX_PAD = 64 * 1024 * 1024


class KnobError(ValueError):
    pass


def _non_negative_int(settings, key, default):
    value = settings.get(key, default)
    if value is None:
        return None
    if not isinstance(value, int) or isinstance(value, bool) or value < 0:
        raise KnobError(f"{key} must be a whole number of 0 or more")
    return value


class Knob:
    def __init__(self, knob_id, settings):
        if not isinstance(settings, dict):
            raise KnobError("a knob is a JSON object")
        unknown = set(settings) - KNOB_KEYS
        if unknown:
            raise KnobError("unknown knob keys: " + ", ".join(sorted(unknown)))
        self.id = knob_id
        self.settings = settings
        match = settings.get("match", {})
        if not isinstance(match, dict) or set(match) - {"method", "path", "query", "reused"}:
            raise KnobError("match holds only method, path, query and reused")
        self.method = match.get("method")
        # True: only a request that came on a kept-alive connection after an earlier one;
        # false: only the first request of a connection.
        self.reused = match.get("reused")
        if self.reused is not None and not isinstance(self.reused, bool):
            raise KnobError("match.reused is true or false")
        self.path = match.get("path")
        self.query = match.get("query", {})
        if not isinstance(self.query, dict) or not all(isinstance(v, str) for v in self.query.values()):
            raise KnobError("match.query maps names to texts")
        self.skip = _non_negative_int(settings, "skip", 0)
        # times 0 keeps the knob until it is cleared.
        self.times = _non_negative_int(settings, "times", 1)
        self.delay_ms = _non_negative_int(settings, "delay_ms", 0)
        self.delay_phase = settings.get("delay_phase", "before")
        if self.delay_phase not in ("before", "after"):
            raise KnobError("delay_phase is before or after")
        self.action = settings.get("action", "respond")
        if self.action not in ACTIONS:
            raise KnobError("action is one of " + ", ".join(ACTIONS))
        self.status = _non_negative_int(settings, "status", None)
        if self.status is not None and not 100 <= self.status <= 599:
            raise KnobError("status is 100 to 599")
        self.body = self._body(settings)
        self.content_type = settings.get("content_type")
        self.malformed = bool(settings.get("malformed", False))
        self.pad_to = _non_negative_int(settings, "pad_to", None)
        if self.pad_to is not None and self.pad_to > MAX_PAD:
            raise KnobError(f"pad_to is at most {MAX_PAD}")
        self.framing = settings.get("framing", "length")
        if self.framing not in FRAMINGS:
            raise KnobError("framing is one of " + ", ".join(FRAMINGS))
        self.headers = settings.get("headers", {})
        if not isinstance(self.headers, dict) or not all(isinstance(v, str) for v in self.headers.values()):
            raise KnobError("headers maps names to texts")
        self.drop_after_bytes = _non_negative_int(settings, "drop_after_bytes", None)
        self.seen = 0
        self.applied = 0

    @staticmethod
    def _body(settings):
        given = [k for k in ("body", "body_base64", "body_json") if k in settings]
        if len(given) > 1:
            raise KnobError("give at most one of body, body_base64, body_json")
        if "body" in settings:
            if not isinstance(settings["body"], str):
                raise KnobError("body is a text")
            return settings["body"].encode("utf-8")
        if "body_base64" in settings:
            try:
                return base64.b64decode(settings["body_base64"], validate=True)
            except (ValueError, TypeError) as e:
                raise KnobError("body_base64 is not base64") from e
        if "body_json" in settings:
            return json.dumps(settings["body_json"], ensure_ascii=False, separators=(",", ":")).encode("utf-8")
        return None

    def matches(self, req):
        if self.method is not None and self.method.upper() != req.method:
            return False
        if self.path is not None and self.path not in (req.path, req.unsharded_path):
            return False
        if self.reused is not None and self.reused != req.reused:
            return False
        return all(req.arg(k) == v for k, v in self.query.items())

    def exhausted(self):
        return self.times != 0 and self.applied >= self.times

    def replaces_answer(self):
        return self.status is not None

    def override(self):
        """The answer given in place of the service's own (the service does not act)."""
        body = self.body if self.body is not None else error_body("injected", f"injected status {self.status}")
        return Response(self.status, body, self.content_type or "application/json;charset=UTF-8")

    def shape(self, resp):
        """Applies the body changes to an answer the service made."""
        if self.body is not None and self.status is None:
            resp.body = self.body
        if self.content_type is not None:
            resp.content_type = self.content_type
        if self.malformed:
            # A JSON object or array without its last byte no longer parses.
            resp.body = resp.body[:-1] if len(resp.body) > 1 else b"{"
        if self.pad_to is not None:
            if len(resp.body) > self.pad_to:
                raise KnobError(f"the answer is already {len(resp.body)} bytes, more than pad_to")
            # Trailing white space keeps a JSON body valid: only its size changes.
            resp.body = resp.body + b" " * (self.pad_to - len(resp.body))
        for name, value in self.headers.items():
            resp.headers.append((name, value))
        return resp

    def describe(self):
        return {"id": self.id, "settings": self.settings, "seen": self.seen, "applied": self.applied,
                "exhausted": self.exhausted()}


class KnobBoard:
    def __init__(self):
        self._lock = threading.Lock()
        self._knobs = []
        self._next_id = 1

    def add(self, settings):
        with self._lock:
            knob = Knob(self._next_id, settings)
            self._next_id += 1
            self._knobs.append(knob)
            return knob.id

    def remove(self, knob_id):
        with self._lock:
            before = len(self._knobs)
            self._knobs = [k for k in self._knobs if k.id != knob_id]
            return len(self._knobs) != before

    def clear(self):
        with self._lock:
            self._knobs = []

    def list(self):
        with self._lock:
            return [k.describe() for k in self._knobs]

    def take(self, req):
        """The knob that applies to this request, counted as used, or None.

        Knobs are tried in the order they were set; a request gets at most one."""
        with self._lock:
            for knob in self._knobs:
                if knob.exhausted() or not knob.matches(req):
                    continue
                knob.seen += 1
                if knob.seen <= knob.skip:
                    continue
                knob.applied += 1
                return knob
            return None


class RequestLog:
    """Every request to the service (not to the control endpoints), in arrival order."""

    def __init__(self, path=None):
        self._lock = threading.Lock()
        self._entries = []
        self._seq = 0
        self._file = open(path, "a", encoding="utf-8") if path else None

    def begin(self, req, connection, on_connection):
        with self._lock:
            self._seq += 1
            entry = {
                "seq": self._seq,
                "time": time.time(),
                "connection": connection,
                "request_on_connection": on_connection,
                "method": req.method,
                "target": req.target,
                "path": req.path,
                "query": req.query,
                "query_pairs": [list(p) for p in req.pairs],
                "version": req.version,
                "headers": [list(h) for h in req.headers],
                "body_base64": base64.b64encode(req.body).decode("ascii"),
                "body_length": len(req.body),
                "status": None,
                "knob": None,
                "outcome": "pending",
            }
            self._entries.append(entry)
            return entry

    def finish(self, entry, status, knob, outcome):
        with self._lock:
            entry["status"] = status
            entry["knob"] = knob.id if knob else None
            entry["outcome"] = outcome
            if self._file:
                self._file.write(json.dumps(entry, ensure_ascii=False) + "\n")
                self._file.flush()

    def entries(self, since=0):
        with self._lock:
            return [dict(e) for e in self._entries if e["seq"] > since]

    def clear(self):
        with self._lock:
            self._entries = []
