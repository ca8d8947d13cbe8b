#!/usr/bin/python3
"""Smoke test of the Shtrih-M driver host: status, open a shift with a password that has
leading zeros, a host killed right after the register opened the shift, close, and the
password and serial refusals."""

import json
import os
import signal
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "common"))

from smoke import STANDS, Smoke  # noqa: E402

SERIAL = "0012345678901"
CONFIG = {"kind": "Shtrih", "serial": SERIAL, "library": "", "com": 3, "baud": 57600, "host": "192.168.1.100",
          "service_port": 8088, "cashier": "", "cashier_inn": ""}


def main():
    smoke = Smoke("shtrih")
    env = {**os.environ, "BROVIK_SHTRIH_STATE": smoke.path("state.json"),
           "BROVIK_SHTRIH_LOG": smoke.path("log.jsonl"), "BROVIK_SHTRIH_KNOBS": smoke.path("knobs.json")}
    smoke.write_json("state.json", {"serial": SERIAL, "com": 3, "baud": 57600})

    def job(operation, password="30", config=CONFIG):
        text = json.dumps({"config": config, "operation": operation, "password": password}, separators=(",", ":"))
        done = subprocess.run([os.path.join(STANDS, "shtrih", "shtrih_host.py")], input=text.encode(),
                              env=env, capture_output=True, timeout=60)
        return done.returncode, done.stdout

    def replied(shift):
        return (0, json.dumps({"state": {"serial": SERIAL, "shift": shift}}, separators=(",", ":")).encode() + b"\n")

    smoke.check(job("Status") == replied("Closed"), "status of a new register: closed")
    smoke.check(job("OpenShift", "0030") == replied("Open"), "the shift opens with the password 0030")
    smoke.check(job("OpenShift") == (1, b""), "a second open fails and prints nothing")

    smoke.write_json("knobs.json", {"FNCloseSession": {"crash": "after"}})
    code, out = job("CloseShift", "1")
    smoke.check(code == -signal.SIGKILL and out == b"", "the knob kills the host right after the close")
    smoke.write_json("knobs.json", {})
    smoke.check(job("Status") == replied("Closed"), "the register closed the shift all the same")

    smoke.check(job("Status", "123456789") == (1, b""), "a password of nine digits is refused")
    smoke.check(job("Status", "777") == (1, b""), "a password the register does not know is refused")
    smoke.check(job("Status", config={**CONFIG, "serial": "1"}) == (1, b""), "another serial number is refused")
    smoke.check(job("Status", config={**CONFIG, "baud": 115200}) == (1, b""), "a wrong line speed finds no register")

    state = smoke.read_json("state.json")
    smoke.check([d["kind"] for d in state["documents"]] == ["open_shift", "close_shift"], "two shift documents")
    smoke.check(state["documents"][1]["cashier"]["name"] == "Кассир 1", "the operator of password 1 closed it")
    lines = smoke.log("log.jsonl")
    sets = [line for line in lines if line["event"] == "set" and line["property"] in ("Password", "ComNumber", "BaudRate")]
    smoke.check([line["value"] for line in sets[3:6]] == [30, 2, 5], "0030 reaches the driver as 30, COM3 as 2")
    smoke.check(sum(1 for line in lines if line.get("method") == "Disconnect") == 7,
                "every host that created the driver disconnected it, but the killed one")
    return smoke.finish()


if __name__ == "__main__":
    sys.exit(main())
