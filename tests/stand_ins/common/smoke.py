"""Helpers of the stand-ins' smoke tests: a scratch folder, checks that are counted rather
than fatal, stand-in servers started and stopped by the test, and loopback requests."""

import http.client
import json
import os
import select
import shutil
import subprocess
import sys
import tempfile
import time

STANDS = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PYTHON = "/usr/bin/python3"


class Smoke:
    def __init__(self, name):
        self.name = name
        self.dir = tempfile.mkdtemp(prefix=f"brovik-{name}-smoke-")
        self.failures = 0

    def path(self, name):
        return os.path.join(self.dir, name)

    def check(self, condition, what):
        if not condition:
            self.failures += 1
            print(f"{self.name}: FAILED: {what}", file=sys.stderr)
        return condition

    def write_json(self, name, value):
        with open(self.path(name), "w", encoding="utf-8") as f:
            json.dump(value, f, ensure_ascii=False)

    def read_json(self, name):
        with open(self.path(name), encoding="utf-8") as f:
            return json.load(f)

    def log(self, name):
        with open(self.path(name), encoding="utf-8") as f:
            return [json.loads(line) for line in f]

    def finish(self):
        if self.failures:
            print(f"{self.name}: {self.failures} check(s) failed; files kept in {self.dir}", file=sys.stderr)
            return 1
        shutil.rmtree(self.dir)
        print(f"{self.name}: ok")
        return 0


class Server:
    """A stand-in server started by the test; stopped by its own process id."""

    def __init__(self, argv, timeout=10):
        self.process = subprocess.Popen(argv, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        ready, _, _ = select.select([self.process.stdout], [], [], timeout)
        line = self.process.stdout.readline() if ready else b""
        if not line.strip().isdigit():
            self.stop()
            raise RuntimeError(f"{argv[1]} did not start: {self.process.stderr.read().decode()}")
        self.port = int(line)

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(5)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self.process.stdout.close()
        self.process.stderr.close()


def request(host, port, path, body, headers, method="POST", timeout=10):
    """(status, body) of one request, or (None, None) when the connection ends unanswered."""
    connection = http.client.HTTPConnection(host, port, timeout=timeout)
    try:
        connection.request(method, path, body=body, headers=headers)
        response = connection.getresponse()
        return response.status, response.read()
    except (http.client.RemoteDisconnected, ConnectionError):
        return None, None
    finally:
        connection.close()


def wait_for(condition, seconds=10):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if condition():
            return True
        time.sleep(0.05)
    return False
