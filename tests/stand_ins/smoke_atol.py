#!/usr/bin/python3
"""Smoke test of the ATOL stand-in library: a shift with three sales, driven by separate
processes as the program's children drive it, one of them killed right after the register
closed its receipt, one of them with the paper out.

  smoke_atol.py LIBRARY DRIVING_PROGRAM   (libfptr10.so and atol_stand_in_smoke)"""

import os
import signal
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "common"))

from smoke import Smoke  # noqa: E402


def main():
    library, program = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    smoke = Smoke("atol")
    env = {**os.environ, "BROVIK_ATOL_STATE": smoke.path("state.json"),
           "BROVIK_ATOL_LOG": smoke.path("log.jsonl"), "BROVIK_ATOL_KNOBS": smoke.path("knobs.json")}
    smoke.write_json("state.json", {"serial": "00106700012345", "inn": "7701234567"})

    def run(action, lib=library):
        done = subprocess.run([program, lib, action], env=env, capture_output=True, text=True, timeout=60)
        values = dict(line.split("=", 1) for line in done.stdout.splitlines() if "=" in line)
        return done.returncode, values, done.stderr

    def state():
        return smoke.read_json("state.json")

    code, values, _ = run("status")
    smoke.check(code == 0 and values.get("serial") == "00106700012345", "status reads the serial")
    smoke.check(values.get("shift_state") == "0", "a new register's shift is closed")

    code, _, _ = run("open_shift")
    smoke.check(code == 0 and state()["shift"]["open"] and state()["shift"]["number"] == 1, "the shift opens")
    smoke.check(state()["documents"][-1]["kind"] == "open_shift", "opening the shift is document 1")

    code, values, _ = run("sell")
    sale = state()["documents"][-1]
    smoke.check(code == 0 and values.get("document_number") == "2" and values.get("sum") == "180.90",
                "a sale is read back as document 2 for 180.90")
    smoke.check(sale["kind"] == "sale" and sale["total_minor"] == 18090 and len(sale["receipt"]["items"]) == 2,
                "the register keeps the sale, its total and its two items")
    smoke.check(values.get("fiscal_sign") == sale["fiscal_sign"] and values.get("printed") == "1",
                "the fiscal sign read back is the document's, and it is printed")
    smoke.check(sale["cashier"]["name"] == "Кассир Иванова А. А.", "the receipt carries the cashier's name")

    paper_out = {**state(), "paper": False}
    smoke.write_json("state.json", paper_out)
    code, values, _ = run("sell")
    smoke.check(code == 0 and values.get("document_number") == "3" and values.get("printed") == "0",
                "with the paper out the receipt closes unprinted")
    code, values, _ = run("resume")
    smoke.check(code != 0, "continue_print fails while the paper is still out")
    smoke.write_json("state.json", {**state(), "paper": True})
    code, values, _ = run("resume")
    smoke.check(code == 0 and values.get("printed") == "1" and state()["documents"][-1]["printed"],
                "with paper back continue_print finishes the receipt and says so")

    smoke.write_json("knobs.json", {"libfptr_close_receipt": {"crash": "after"}})
    code, _, _ = run("sell")
    smoke.check(code == -signal.SIGKILL, "the knob kills the process right after the receipt closed")
    smoke.write_json("knobs.json", {})
    smoke.check(state()["documents"][-1]["number"] == 4 and state()["open_receipt"] is None,
                "a new process sees the receipt the killed one made")
    code, values, _ = run("resume")
    smoke.check(code == 0 and values.get("document_number") == "4", "the killed sale is read back as document 4")

    code, _, _ = run("close_shift")
    smoke.check(code == 0 and not state()["shift"]["open"], "the shift closes")
    smoke.check(state()["document_number"] == 5, "closing the shift is document 5")

    lines = smoke.log("log.jsonl")
    creates = [line for line in lines if line["call"] == "libfptr_create"]
    unloads = [line for line in lines if line["call"] == "unload"]
    smoke.check(len(creates) == 9 and len(unloads) == 8, "every process logs its load; the killed one no unload")
    smoke.check(all(line["live_handles"] == 0 for line in unloads), "every handle was destroyed")
    smoke.check(any(line.get("crash") == "after" for line in lines), "the crash is in the log")
    refused = [line for line in lines if line["call"] == "libfptr_continue_print" and line["result"] != 0]
    smoke.check(len(refused) == 1 and "paper" in refused[0]["error"], "the log says why continue_print failed")

    variant = os.path.join(os.path.dirname(library), "without", "libfptr_query_data", "libfptr10.so")
    if os.path.exists(variant):
        code, _, stderr = run("status", variant)
        smoke.check(code == 1 and "libfptr_query_data" in stderr, "the variant lacks exactly its export")
    return smoke.finish()


if __name__ == "__main__":
    sys.exit(main())
