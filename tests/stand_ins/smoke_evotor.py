#!/usr/bin/python3
"""Smoke test of the Evotor stand-in on port 54345 of a loopback address of its own: status,
open a shift for a cashier whose name needs escaping, status, close, and an odd reply."""

import os
import sys
import xml.etree.ElementTree as ElementTree

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "common"))

from smoke import PYTHON, STANDS, Server, Smoke, request  # noqa: E402

SERIAL = "00307900012345"
STATUS = b'<getInfo state="true"/>'
CASHIER = '<cashier name="Иванова &amp; &quot;Ко&quot;" inn="500100732259"/>'.encode()


def main():
    smoke = Smoke("evotor")
    # An address of its own, so that parallel runs do not meet on the fixed port.
    host = f"127.0.{os.getpid() % 250 + 1}.{os.getpid() // 250 % 250 + 2}"
    server = Server([PYTHON, os.path.join(STANDS, "evotor", "evotor_stand_in.py"), "--host", host,
                     "--state", smoke.path("state.json"), "--log", smoke.path("log.jsonl"),
                     "--knobs", smoke.path("knobs.json"), "--serial", SERIAL])
    try:
        def command(method, body):
            status, reply = request(host, server.port, "/", body,
                                    {"x-method-id": method, "Content-Type": "application/xml; charset=utf-8"})
            return status, reply

        def attributes(reply):
            return ElementTree.fromstring(reply).attrib

        smoke.check(server.port == 54345, "the register's port is 54345")
        status, reply = command("5", STATUS)
        smoke.check(status == 200 and attributes(reply) == {"code": "0", "factoryNumber": SERIAL, "sessionState": "0"},
                    "status of a new register: closed")
        status, reply = command("6", CASHIER)
        smoke.check(attributes(reply) == {"code": "0", "factoryNumber": SERIAL}, "the shift opens")
        status, reply = command("5", STATUS)
        smoke.check(attributes(reply)["sessionState"] == "1", "status: open")
        status, reply = command("6", CASHIER)
        smoke.check(attributes(reply)["code"] != "0", "a second open is refused")
        status, reply = command("4", CASHIER)
        smoke.check(attributes(reply)["code"] == "0", "the shift closes")

        smoke.write_json("knobs.json", {"getInfo": {"dtd": True, "attrs": {"sessionState": "01"}}})
        status, reply = command("5", STATUS)
        smoke.check(b"<!DOCTYPE" in reply and b'sessionState="01"' in reply, "knobs shape the reply")
    finally:
        server.stop()

    state = smoke.read_json("state.json")
    smoke.check(not state["shift"]["open"] and state["document_number"] == 2, "two shift documents were made")
    smoke.check(state["documents"][0]["cashier"] == {"name": 'Иванова & "Ко"', "inn": "500100732259"},
                "the register read the escaped cashier's name")
    lines = smoke.log("log.jsonl")
    smoke.check(len(lines) == 6 and lines[1]["body"] == CASHIER.decode(), "the log keeps every body as sent")
    smoke.check(lines[1]["headers"].get("x-method-id") == "6", "the log keeps the command number")
    return smoke.finish()


if __name__ == "__main__":
    sys.exit(main())
