#!/usr/bin/python3
"""A stand-in of the Dreamkas VikiDriver service with one Viki Print register behind it,
on a loopback address. It answers POST /values, /documents/openShift,
/documents/closeShift and /documents/purchase with JSON, keeps the register's state in a
file (a restart keeps it), logs every request and takes knobs (see tests/stand_ins/README.md).

  viki_stand_in.py --state STATE.json [--log LOG.jsonl] [--knobs KNOBS.json]
                   [--host 127.0.0.1] [--port 0] [--port-file FILE] [--serial DIGITS] [--reuse-port]

The first line on standard output is the port it listens on."""

import argparse
import json
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "common"))

from stand_in import (OPEN_DOCUMENT, SHIFT_STATE, FiscalStorage, HttpStandIn,  # noqa: E402
                      JsonLog, Knobs, RegisterRefusal, Reply, common_arguments, serve)

TAX_SYSTEMS = {"TOTAL", "SIMPLIFIED_INCOME", "SIMPLIFIED_INCOME_EXPENSE", "SINGLE_AGRICULTURAL", "PATENT"}
VAT_RATES = {"NDS_NO", "NDS_0", "NDS_10"}
PAYMENT_TYPES = {"CASH", "CASHLESS"}


def finish_printing(state):
    """With paper back in, the register prints what it could not: its open document ends."""
    if state["paper"] and state["documents"] and not state["documents"][-1]["printed"]:
        state["documents"][-1]["printed"] = True


def open_document_state(state):
    """1 while the last document waits for paper, else 0."""
    return 1 if state["documents"] and not state["documents"][-1]["printed"] else 0


def printer_state(state):
    shift = FiscalStorage.shift_state(state)
    return {"current_state": {"shift_opened": shift != 0, "shift_more24h": shift == 2},
            "open_document_state": open_document_state(state)}


def values(state, body):
    names = body.get("values")
    if not isinstance(names, list) or not all(isinstance(name, str) for name in names):
        raise RegisterRefusal("\"values\" is not a list of names")
    known = {
        "plant_number": lambda: state["serial"],
        "printer_state": lambda: printer_state(state),
        "fs_number": lambda: state["fn_serial"],
        "fs_last_doc_num": lambda: state["document_number"],
        "inn": lambda: state["inn"],
    }
    return {name: known[name]() for name in names if name in known}


def cashier_of(body):
    cashier = body.get("cashier")
    if not isinstance(cashier, dict) or not isinstance(cashier.get("name"), str):
        raise RegisterRefusal("\"cashier\" has no name")
    return {"name": cashier["name"]}


def no_open_document(state):
    if open_document_state(state):
        raise RegisterRefusal("a document is waiting to be printed", OPEN_DOCUMENT)


def open_shift(state, body):
    cashier = cashier_of(body)
    no_open_document(state)
    FiscalStorage.open_shift(state, cashier=cashier)
    return {}


def close_shift(state, body):
    cashier = cashier_of(body)
    no_open_document(state)
    FiscalStorage.close_shift(state, cashier=cashier)
    return {}


def is_number(value):
    return isinstance(value, (int, float)) and not isinstance(value, bool) and math.isfinite(value)


def kopecks(roubles):
    return round(roubles * 100)


def checked_position(position):
    if not isinstance(position, dict):
        raise RegisterRefusal("a position is not an object")
    for key in ("clc_type", "goods_type", "measure", "name", "nds"):
        if not isinstance(position.get(key), str):
            raise RegisterRefusal(f"a position has no text \"{key}\"")
    if not position["name"].strip():
        raise RegisterRefusal("a position has an empty name")
    if position["nds"] not in VAT_RATES:
        raise RegisterRefusal(f"VAT \"{position['nds']}\" is not known to this register")
    quantity = position.get("quantity")
    if not isinstance(quantity, int) or isinstance(quantity, bool) or quantity < 1:
        raise RegisterRefusal("a position's quantity is not a positive integer")
    price = position.get("unit_price")
    if not is_number(price) or price < 0:
        raise RegisterRefusal("a position's unit price is not a sum")
    return {**position, "sum_minor": kopecks(price) * quantity}


def checked_payment(payment):
    if not isinstance(payment, dict) or payment.get("type") not in PAYMENT_TYPES:
        raise RegisterRefusal("a payment has no known type")
    if not is_number(payment.get("sum")) or payment["sum"] <= 0:
        raise RegisterRefusal("a payment's sum is not positive")
    return {**payment, "sum_minor": kopecks(payment["sum"])}


def purchase(state, body):
    cashier = cashier_of(body)
    if body.get("type") != "SALE":
        raise RegisterRefusal("only \"SALE\" documents are taken")
    if body.get("sno") not in TAX_SYSTEMS:
        raise RegisterRefusal("the tax system is not registered")
    positions, payments = body.get("positions"), body.get("payments")
    if not isinstance(positions, list) or not positions or not isinstance(payments, list) or not payments:
        raise RegisterRefusal("a receipt needs positions and payments")
    requisite = body.get("user_requisite")
    if requisite is not None and not (isinstance(requisite, dict) and isinstance(requisite.get("name"), str)
                                      and isinstance(requisite.get("value"), str)):
        raise RegisterRefusal("\"user_requisite\" is not a name and a value")
    positions = [checked_position(p) for p in positions]
    payments = [checked_payment(p) for p in payments]
    total = sum(p["sum_minor"] for p in positions)
    if sum(p["sum_minor"] for p in payments) < total:
        raise RegisterRefusal("the payments do not cover the receipt")
    if sum(p["sum_minor"] for p in payments if p["type"] == "CASHLESS") > total:
        raise RegisterRefusal("cashless payments exceed the receipt")
    shift = FiscalStorage.shift_state(state)
    if shift != 1:
        raise RegisterRefusal("the shift is closed" if shift == 0 else "the shift has lasted 24 hours",
                              SHIFT_STATE)
    no_open_document(state)
    receipt = {"type": body["type"], "sno": body["sno"], "positions": positions, "payments": payments,
               "user_requisite": requisite}
    document = FiscalStorage.add_document(state, "sale", cashier=cashier, receipt=receipt, total_minor=total)
    return {"fiscal_data": {"fd": document["number"], "fpd": document["fiscal_sign"],
                            "shift": document["shift"]}}


COMMANDS = {
    "/values": values,
    "/documents/openShift": open_shift,
    "/documents/closeShift": close_shift,
    "/documents/purchase": purchase,
}


def json_reply(value):
    return Reply(200, json.dumps(value, ensure_ascii=False, separators=(",", ":")).encode("utf-8"))


class Viki(HttpStandIn):
    """Knobs are keyed by path ("/values", …) or "*". Beyond the transport knobs:
      "error": N         the reply's "error" becomes N (after acting)
      "set": {...}       keys put into the reply object (after acting)
      "unset": [...]     keys taken out of the reply object"""

    def knob_keys(self, request):
        return (request.path,)

    def act(self, request, state, entry):
        finish_printing(state)
        command = COMMANDS.get(request.path)
        if command is None:
            return Reply(404)
        if request.method != "POST":
            return Reply(405)
        if not (request.header("Content-Type") or "").startswith("application/json"):
            return Reply(415)
        if request.header("PlantNumber") is None:
            return Reply(400, b"no PlantNumber header", "text/plain")
        try:
            body = json.loads(request.body.decode("utf-8"))
        except ValueError:
            return Reply(400, b"the body is not JSON", "text/plain")
        if not isinstance(body, dict):
            return Reply(400, b"the body is not a JSON object", "text/plain")
        try:
            return json_reply({"error": 0, **command(state, body)})
        except RegisterRefusal as refusal:
            return json_reply({"error": refusal.code, "message": str(refusal)})

    def shape(self, reply, entry):
        if reply.status != 200 or not any(key in entry for key in ("error", "set", "unset")):
            return reply
        value = json.loads(reply.body.decode("utf-8"))
        if "error" in entry:
            value["error"] = entry["error"]
        value.update(entry.get("set", {}))
        for key in entry.get("unset", []):
            value.pop(key, None)
        return json_reply(value)


def main():
    parser = argparse.ArgumentParser(description="Stand-in of the VikiDriver service (tests only).")
    common_arguments(parser, default_port=0)
    args = parser.parse_args()
    storage = FiscalStorage(args.state, args.serial or "0491000000001")
    serve(Viki(storage, Knobs(args.knobs), JsonLog(args.log)), args.host, args.port, args.port_file,
          args.reuse_port)


if __name__ == "__main__":
    main()
