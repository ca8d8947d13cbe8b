"""Requests and answers as the routes see them, and the strict JSON reading of request bodies."""

import json
import re
from urllib.parse import parse_qsl, urlsplit

JSON_TYPE = "application/json;charset=UTF-8"
SHARD = re.compile(r"^sb(0[1-9]|[1-9][0-9])$")


class BadRequest(Exception):
    """A request the service refuses with 400 and a reason."""


def _no_repeated_keys(pairs):
    out = {}
    for key, value in pairs:
        if key in out:
            raise BadRequest(f"key {key!r} given twice")
        out[key] = value
    return out


def error_body(code, message):
    return json.dumps({"error": code, "message": message}, ensure_ascii=False).encode("utf-8")


class Request:
    def __init__(self, method, target, version, headers, body, reused=False):
        self.method = method
        self.target = target
        self.version = version
        self.headers = headers  # [(name, value)] as received, in order
        self.body = body
        self.reused = reused  # an earlier request came on the same connection
        split = urlsplit(target)
        self.path = split.path
        self.query = split.query
        self.pairs = parse_qsl(split.query, keep_blank_values=True)
        # "/sb01/api/x" is "api/x" on shard sb01; a path without a shard segment has none.
        segments = self.path.split("/")
        if len(segments) > 2 and SHARD.match(segments[1]):
            self.shard = segments[1]
            self.unsharded_path = "/" + "/".join(segments[2:])
        else:
            self.shard = None
            self.unsharded_path = self.path

    def header(self, name):
        lower = name.lower()
        for key, value in self.headers:
            if key.lower() == lower:
                return value
        return None

    def arg(self, name):
        for key, value in self.pairs:
            if key == name:
                return value
        return None

    def args(self, name):
        return [value for key, value in self.pairs if key == name]

    def json(self):
        """The body as a JSON object; a body that is not one is a BadRequest."""
        try:
            text = self.body.decode("utf-8")
            value = json.loads(text, object_pairs_hook=_no_repeated_keys)
        except (UnicodeDecodeError, ValueError) as e:
            raise BadRequest("the body is not JSON") from e
        if not isinstance(value, dict):
            raise BadRequest("the body is not a JSON object")
        return value


class Response:
    def __init__(self, status, body=b"", content_type=JSON_TYPE, headers=None):
        self.status = status
        self.body = body
        self.content_type = content_type
        self.headers = list(headers or [])

    @classmethod
    def json(cls, status, value, headers=None):
        body = json.dumps(value, ensure_ascii=False, separators=(",", ":")).encode("utf-8")
        return cls(status, body, JSON_TYPE, headers)

    @classmethod
    def raw_json(cls, status, body):
        return cls(status, body, JSON_TYPE)

    @classmethod
    def error(cls, status, code, message):
        return cls(status, error_body(code, message))

    @classmethod
    def html(cls, status, text):
        return cls(status, text.encode("utf-8"), "text/html;charset=UTF-8")

    @classmethod
    def redirect(cls, location):
        return cls(302, b"", "text/plain;charset=UTF-8", [("Location", location)])


# Field checks for request bodies: each returns the value or raises BadRequest.

def _present(obj, key):
    if key not in obj:
        raise BadRequest(f"{key} is missing")
    return obj[key]


def want_text(obj, key, nullable=False, max_bytes=None):
    value = _present(obj, key)
    if value is None and nullable:
        return None
    if not isinstance(value, str):
        raise BadRequest(f"{key} must be a text")
    if max_bytes is not None and len(value.encode("utf-8")) > max_bytes:
        raise BadRequest(f"{key} is too long")
    return value


def want_int(obj, key, low, high):
    value = _present(obj, key)
    if not isinstance(value, int) or isinstance(value, bool) or not low <= value <= high:
        raise BadRequest(f"{key} must be a whole number from {low} to {high}")
    return value


def want_object(obj, key, nullable=False):
    value = _present(obj, key)
    if value is None and nullable:
        return None
    if not isinstance(value, dict):
        raise BadRequest(f"{key} must be an object")
    return value
