#!/usr/bin/python3
"""A stand-in of the Shtrih-M driver host: the program that, on Linux, takes the place of
the PowerShell script driving the vendor's KKT driver (AddIn.DrvFR). Started with no
arguments, it reads one fiscal job as JSON on standard input ({"config":…,"operation":…,
"password":…}), runs the script's steps against a fake driver object in front of a fake
register, and prints {"state":{"serial":…,"shift":…}} and a line feed on standard output
with exit code 0; on any failure it prints nothing and exits with code 1.

Environment (the host has no arguments):
  BROVIK_SHTRIH_STATE  the register's state file (JSON); required
  BROVIK_SHTRIH_LOG    append one JSON line per step to this file
  BROVIK_SHTRIH_KNOBS  knobs file (JSON), see tests/stand_ins/README.md"""

import json
import os
import re
import signal
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "common"))

from stand_in import FiscalStorage, JsonLog, Knobs, RegisterRefusal, sleep_hang  # noqa: E402

MAX_JOB_BYTES = 131072
BAUD_RATES = [2400, 4800, 9600, 19200, 38400, 57600, 115200]
SHIFT_NAMES = {0: "Closed", 1: "Open"}
NO_LINK = -1            # the driver's result when no register answers on the port
WRONG_PASSWORD = 0x4F   # the register refuses the operator password
STATE_FORBIDS = 0x16    # the session state does not allow the command



class ShtrihStorage(FiscalStorage):
    """The register also knows the port it hangs on and its operators' passwords, each with
    the operator it signs in."""

    DEFAULTS = {
        **FiscalStorage.DEFAULTS,
        "com": 1,
        "baud": 115200,
        "operators": {"30": "Системный администратор", "1": "Кассир 1"},
    }


class ScriptFailure(Exception):
    """The script stops: exit code 1, nothing printed."""


class FakeDriver:
    """AddIn.DrvFR as the script sees it: properties set and read, methods called without
    arguments, each leaving ResultCode. Every step is logged and consults the knobs, keyed
    by the method's name."""

    def __init__(self, storage, knobs, log):
        self.storage = storage
        self.knobs = knobs
        self.log = log
        self.properties = {"ResultCode": 0}
        self.state = storage.load()
        self.connected = False

    def set(self, name, value):
        self.properties[name] = value
        self.log.write(event="set", property=name, value=value)

    def get(self, name):
        return self.properties.get(name)

    def call(self, method):
        key, entry = self.knobs.find(method)
        moment_knobs(entry, "before", method, self.log)
        if "fail" in entry:
            code, why = int(entry["fail"]), "knob"
        elif entry.get("skip_action"):
            code, why = 0, "knob: nothing done"
        else:
            code, why = self.run(method)
            if "fail_after" in entry:
                code = int(entry["fail_after"])
        self.properties.update(entry.get("set", {}))
        self.properties["ResultCode"] = code
        self.log.write(event="call", method=method, result_code=code, **({"knob": key} if key else {}),
                       **({"why": why} if why else {}))
        moment_knobs(entry, "after", method, self.log)
        if code != 0:
            raise ScriptFailure(f"{method} left ResultCode {code}")

    def run(self, method):
        state = self.state
        if method == "Connect2":
            if self.get("ComNumber") != state["com"] - 1 or self.get("BaudRate") != BAUD_RATES.index(state["baud"]):
                return NO_LINK, "no register on this port and speed"
            self.connected = True
            return 0, None
        if method == "Disconnect":
            self.connected = False
            return 0, None
        if not self.connected:
            return NO_LINK, "not connected"
        if str(self.get("Password")) not in state["operators"]:
            return WRONG_PASSWORD, "the register does not know this operator password"
        if method == "GetECRStatus":
            self.properties["SerialNumber"] = state["serial"]
        elif method == "FNGetCurrentSessionParams":
            self.properties["FNSessionState"] = 1 if state["shift"]["open"] else 0
            self.properties["SessionNumber"] = state["shift"]["number"]
        elif method in ("FNBeginOpenSession", "FNBeginCloseSession"):
            wanted_open = method == "FNBeginCloseSession"
            if state["shift"]["open"] != wanted_open:
                return STATE_FORBIDS, "the session state does not allow this"
        elif method in ("FNOpenSession", "FNCloseSession"):
            cashier = {"name": state["operators"][str(self.get("Password"))]}
            try:
                if method == "FNOpenSession":
                    FiscalStorage.open_shift(state, cashier=cashier)
                else:
                    FiscalStorage.close_shift(state, cashier=cashier)
            except RegisterRefusal as refusal:
                return STATE_FORBIDS, str(refusal)
            self.storage.save(state)
        else:
            return NO_LINK, "the stand-in has no such method"
        return 0, None


def moment_knobs(entry, moment, method, log):
    """"crash" kills the process; "hang" sleeps far past the caller's deadline."""
    if entry.get("crash") == moment:
        log.write(event="crash", method=method, moment=moment)
        os.kill(os.getpid(), signal.SIGKILL)
    if entry.get("hang") == moment:
        log.write(event="hang", method=method, moment=moment)
        sleep_hang(entry)


def read_job():
    data = sys.stdin.buffer.read(MAX_JOB_BYTES + 1)
    if len(data) > MAX_JOB_BYTES:
        raise ScriptFailure("the job is larger than 131072 bytes")
    try:
        job = json.loads(data.decode("utf-8"))
    except ValueError:
        raise ScriptFailure("the job is not JSON") from None
    if not isinstance(job, dict) or not isinstance(job.get("config"), dict):
        raise ScriptFailure("the job has no config")
    return job


def check_password(job):
    """Before the driver object exists: one to eight ASCII digits."""
    password = job.get("password")
    if not isinstance(password, str) or not re.fullmatch(r"[0-9]{1,8}", password):
        raise ScriptFailure("the password is not 1 to 8 digits")
    return password


def run_script(job, password, driver):
    """From setting the driver's properties to the reply's state."""
    config = job["config"]
    try:
        driver.set("Password", int(password))
        driver.set("ComNumber", int(config["com"]) - 1)
        driver.set("BaudRate", BAUD_RATES.index(config["baud"]) if config.get("baud") in BAUD_RATES else -1)
        driver.set("Timeout", 100)
    except (KeyError, TypeError, ValueError):
        raise ScriptFailure("the config has no usable com or baud") from None
    driver.call("Connect2")
    driver.call("GetECRStatus")
    if str(driver.get("SerialNumber")) != str(config.get("serial")):
        raise ScriptFailure("the register's serial number differs from the config's")
    driver.call("FNGetCurrentSessionParams")
    session = int(driver.get("FNSessionState"))
    operation = job.get("operation")
    if operation == "OpenShift":
        if session != 0:
            raise ScriptFailure("the session is not closed")
        driver.call("FNBeginOpenSession")
        driver.call("FNOpenSession")
    elif operation == "CloseShift":
        if session != 1:
            raise ScriptFailure("the session is not open")
        driver.call("FNBeginCloseSession")
        driver.call("FNCloseSession")
    elif operation != "Status":
        raise ScriptFailure(f"unknown operation {operation!r}")
    driver.call("FNGetCurrentSessionParams")
    shift = SHIFT_NAMES.get(int(driver.get("FNSessionState")), "Unknown")
    if (operation == "OpenShift" and shift != "Open") or (operation == "CloseShift" and shift != "Closed"):
        raise ScriptFailure("the shift did not change")
    return {"serial": str(config["serial"]), "shift": shift}


def reply_text(state, entry):
    """The reply as printed, shaped by the "reply" knob."""
    if "raw" in entry:
        text = entry["raw"]
    else:
        state = {**state, **({"serial": entry["serial"]} if "serial" in entry else {}),
                 **({"shift": entry["shift"]} if "shift" in entry else {})}
        text = json.dumps({"state": state}, ensure_ascii=False, separators=(",", ":"))
    data = text.encode("utf-8")
    if "bytes" in entry:
        size = int(entry["bytes"])
        data = data[:size] if len(data) >= size else data + b" " * (size - len(data))
    return data + entry.get("newline", "\n").encode("utf-8")


def main():
    log = JsonLog(os.environ.get("BROVIK_SHTRIH_LOG"))
    knobs = Knobs(os.environ.get("BROVIK_SHTRIH_KNOBS"))
    if len(sys.argv) > 1:
        log.write(event="exit", exit_code=1, why="the host takes no arguments", argv=sys.argv[1:])
        return 1
    state_path = os.environ.get("BROVIK_SHTRIH_STATE")
    if not state_path:
        print("BROVIK_SHTRIH_STATE is not set", file=sys.stderr)
        return 1
    driver = None
    try:
        job = read_job()
        log.write(event="request", job=job)
        password = check_password(job)
        driver = FakeDriver(ShtrihStorage(state_path, "0012345678901"), knobs, log)
        log.write(event="create", object="AddIn.DrvFR")
        state = run_script(job, password, driver)
    except (ScriptFailure, ValueError, TypeError) as failure:
        # What the real script meets as an exception: it ends with exit code 1.
        log.write(event="exit", exit_code=1, why=str(failure))
        return 1
    finally:
        if driver is not None:
            try:
                driver.call("Disconnect")
            except ScriptFailure:
                pass
            log.write(event="release", object="AddIn.DrvFR")
    _, entry = knobs.find("reply")
    data = reply_text(state, entry)
    sys.stdout.buffer.write(data)
    sys.stdout.flush()
    code = int(entry.get("exit_code", 0))
    log.write(event="exit", exit_code=code, stdout=data.decode("utf-8", "replace")[:4096], stdout_bytes=len(data))
    return code


if __name__ == "__main__":
    sys.exit(main())
