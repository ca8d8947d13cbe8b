#!/usr/bin/python3
"""Smoke test of the VikiDriver stand-in: open a shift, sell, sell with the paper out, lose
the reply of the shift's close, restart the service and find the register as it was."""

import json
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "common"))

from smoke import PYTHON, STANDS, Server, Smoke, request  # noqa: E402

SERIAL = "0491000012345"
VALUES = ["plant_number", "printer_state", "fs_number", "fs_last_doc_num", "inn"]
PURCHASE = {
    "cashier": {"name": "Иванова"},
    "payments": [{"sum": 136.4, "type": "CASH"}],
    "positions": [
        {"clc_type": "PAYMENT_FULL", "goods_type": "GOODS", "measure": "шт.", "name": "Хлеб «Бородинский»",
         "nds": "NDS_NO", "quantity": 2, "unit_price": 45.5},
        {"clc_type": "PAYMENT_FULL", "goods_type": "GOODS", "measure": "шт.", "name": "Кефир 1%",
         "nds": "NDS_NO", "quantity": 1, "unit_price": 45.4},
    ],
    "sno": "SIMPLIFIED_INCOME",
    "type": "SALE",
    "user_requisite": {"name": "Продажа Brovik", "value": "0123456789abcdef0123456789abcdef"},
}


def main():
    smoke = Smoke("viki")
    argv = [PYTHON, os.path.join(STANDS, "viki", "viki_stand_in.py"), "--state", smoke.path("state.json"),
            "--log", smoke.path("log.jsonl"), "--knobs", smoke.path("knobs.json"), "--serial", SERIAL]
    server = Server(argv)
    try:
        def post(path, body):
            status, reply = request("127.0.0.1", server.port, path, json.dumps(body, ensure_ascii=False).encode(),
                                    {"Content-Type": "application/json", "PlantNumber": SERIAL})
            return status, json.loads(reply) if reply else None

        status, reply = post("/values", {"values": VALUES})
        smoke.check(status == 200 and reply["error"] == 0 and reply["plant_number"] == SERIAL, "values answer")
        smoke.check(reply["printer_state"]["current_state"] == {"shift_opened": False, "shift_more24h": False},
                    "a new register's shift is closed")

        status, reply = post("/documents/openShift", {"cashier": {"name": "Иванова"}})
        smoke.check(status == 200 and reply == {"error": 0}, "the shift opens")
        status, reply = post("/documents/openShift", {"cashier": {"name": "Иванова"}})
        smoke.check(reply["error"] != 0, "a second open is refused")

        status, reply = post("/documents/purchase", PURCHASE)
        smoke.check(reply["error"] == 0 and reply["fiscal_data"]["fd"] == 2 and reply["fiscal_data"]["shift"] == 1,
                    "the purchase is document 2 of shift 1")
        sale = smoke.read_json("state.json")["documents"][-1]
        smoke.check(sale["total_minor"] == 13640 and sale["fiscal_sign"] == reply["fiscal_data"]["fpd"],
                    "the register keeps the sale's total and fiscal sign")

        smoke.write_json("state.json", {**smoke.read_json("state.json"), "paper": False})
        status, reply = post("/documents/purchase", PURCHASE)
        status, values = post("/values", {"values": VALUES})
        smoke.check(reply["error"] == 0 and values["fs_last_doc_num"] == 3, "with the paper out the sale is made")
        smoke.check(values["printer_state"]["open_document_state"] == 1, "and its document waits for paper")
        smoke.write_json("state.json", {**smoke.read_json("state.json"), "paper": True})
        status, values = post("/values", {"values": VALUES})
        smoke.check(values["printer_state"]["open_document_state"] == 0, "paper back, the document is printed")

        status, _ = request("127.0.0.1", server.port, "/_stand_in/knobs",
                            json.dumps({"/documents/closeShift": {"drop": "after"}}).encode(), {}, method="PUT")
        smoke.check(status == 204, "knobs are set through the control path")
        status, reply = post("/documents/closeShift", {"cashier": {"name": "Иванова"}})
        smoke.check(status is None, "the close's reply is lost")
    finally:
        server.stop()

    server = Server(argv)
    try:
        status, values = request("127.0.0.1", server.port, "/values", json.dumps({"values": VALUES}).encode(),
                                 {"Content-Type": "application/json", "PlantNumber": SERIAL})
        values = json.loads(values)
        smoke.check(values["printer_state"]["current_state"]["shift_opened"] is False and values["fs_last_doc_num"] == 4,
                    "after a restart the register shows the shift the lost reply closed")
    finally:
        server.stop()

    lines = smoke.log("log.jsonl")
    smoke.check(len(lines) == 9, "every request but the control path's is logged")
    smoke.check(all(line["method"] == "POST" and line["headers"].get("PlantNumber") == SERIAL for line in lines),
                "the log keeps method and headers")
    smoke.check(json.loads(lines[3]["body"]) == PURCHASE, "the log keeps the body as sent")
    smoke.check(lines[-2].get("transport") == "drop after acting", "the log says the reply was dropped")
    return smoke.finish()


if __name__ == "__main__":
    sys.exit(main())
