"""Starts the stand-in with a fresh test CA and talks to it over TLS, for the self-test."""

import atexit
import http.client
import json
import os
import shutil
import ssl
import subprocess
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.normpath(os.path.join(HERE, "..", "..", ".."))
MAKE_CA = os.path.join(REPO, "tests", "support", "make_test_ca.sh")


class Answer:
    def __init__(self, status, headers, body):
        self.status = status
        self.headers = headers
        self.body = body

    def json(self):
        return json.loads(self.body.decode("utf-8"))

    def header(self, name):
        return self.headers.get(name)


class StandIn:
    """One server process; stops with the test run even when the run is killed (stdin closes)."""

    def __init__(self, *extra_args):
        self.folder = tempfile.mkdtemp(prefix="standin-")
        subprocess.run([MAKE_CA, self.folder], check=True)
        port_file = os.path.join(self.folder, "port.json")
        self.log_file = os.path.join(self.folder, "requests.jsonl")
        self.process = subprocess.Popen(
            ["/usr/bin/python3", os.path.join(HERE, "standin.py"), "--cert-dir", self.folder, "--port", "0",
             "--control-port", "0", "--port-file", port_file, "--log-file", self.log_file, "--exit-on-stdin-eof",
             *extra_args],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        deadline = time.monotonic() + 20
        while not os.path.exists(port_file):
            if self.process.poll() is not None or time.monotonic() > deadline:
                raise RuntimeError("the stand-in did not start")
            time.sleep(0.02)
        with open(port_file, encoding="utf-8") as f:
            info = json.load(f)
        self.port, self.control_port, self.origin = info["port"], info["control_port"], info["origin"]
        self.tls = ssl.create_default_context(cafile=os.path.join(self.folder, "ca.pem"))

    def stop(self):
        self.process.stdin.close()
        try:
            self.process.wait(timeout=5)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        self.process.stdout.close()
        shutil.rmtree(self.folder, ignore_errors=True)

    def connect(self, timeout=15, host="localhost"):
        return http.client.HTTPSConnection(host, self.port, context=self.tls, timeout=timeout)

    def call(self, method, path, body=None, headers=None, token=None, conn=None, timeout=15):
        own = conn is None
        conn = conn or self.connect(timeout)
        headers = dict(headers or {})
        if token:
            headers["Authorization"] = "JWT " + token
        if isinstance(body, (dict, list)):
            body = json.dumps(body, ensure_ascii=False).encode("utf-8")
            headers.setdefault("Content-Type", "application/json")
        try:
            conn.request(method, path, body=body, headers=headers)
            resp = conn.getresponse()
            return Answer(resp.status, resp.headers, resp.read())
        finally:
            if own:
                conn.close()

    def control(self, method, path, body=None):
        conn = http.client.HTTPConnection("127.0.0.1", self.control_port, timeout=30)
        try:
            data = None if body is None else json.dumps(body, ensure_ascii=False).encode("utf-8")
            conn.request(method, "/__test/" + path, body=data)
            resp = conn.getresponse()
            answer = resp.read()
            if resp.status != 200:
                raise AssertionError(f"control {method} {path}: {resp.status} {answer!r}")
            return json.loads(answer)
        finally:
            conn.close()

    def sign_in(self, login="demo@brovik.test", password="brovik-demo", code=None):
        answer = self.call("POST", "/auth/jwt/login", {"login": login, "password": password, "code": code})
        if answer.status != 200:
            raise AssertionError(f"sign-in of {login}: {answer.status} {answer.body!r}")
        return answer.json()

    def knob(self, **settings):
        return self.control("POST", "knobs", settings)["ids"][0]


_shared = None


def shared():
    """The one server the test modules share; each test resets it first."""
    global _shared
    if _shared is None:
        _shared = StandIn()
        atexit.register(_shared.stop)
    return _shared
