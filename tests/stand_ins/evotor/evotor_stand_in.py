#!/usr/bin/python3
"""A stand-in of an Evotor register working as an external fiscal registrar. It answers
POST / with the command number in "x-method-id" (5 status, 6 open shift, 4 close shift) and
an XML body, with an XML reply whose root element carries "code", "factoryNumber" and, for
the status, "sessionState". It keeps the register's state in a file (a restart keeps it),
logs every request and takes knobs (see tests/stand_ins/README.md).

  evotor_stand_in.py --state STATE.json [--log LOG.jsonl] [--knobs KNOBS.json]
                     [--host 127.0.0.x] [--port 54345] [--port-file FILE] [--serial DIGITS] [--reuse-port]

The real register listens on port 54345 of its own address; a test gives each stand-in its
own loopback address (127.0.0.2, 127.0.0.3, …) to run several at once. The first line on
standard output is the port it listens on."""

import argparse
import os
import re
import sys
import xml.etree.ElementTree as ElementTree

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "common"))

from stand_in import (BAD_REQUEST, FiscalStorage, HttpStandIn, JsonLog, Knobs,  # noqa: E402
                      RegisterRefusal, Reply, common_arguments, serve)

EVOTOR_PORT = 54345
COMMANDS = {"5": "getInfo", "6": "openShift", "4": "closeShift"}
XML_TYPE = "application/xml; charset=utf-8"


def quote(text, as_references=False):
    """An attribute value in double quotes; with `as_references` every character is written
    as a numeric character reference, which a parser reads back as the same text."""
    if as_references:
        return '"' + "".join(f"&#{ord(c)};" for c in text) + '"'
    return '"' + (text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")
                  .replace('"', "&quot;")) + '"'


def parse_command(request):
    """The command's root element, or a RegisterRefusal. Requests with a document type
    declaration are refused before parsing."""
    text = request.body.decode("utf-8")
    if re.search(r"<!DOCTYPE", text, re.IGNORECASE):
        raise RegisterRefusal("a document type declaration is not taken")
    try:
        return ElementTree.fromstring(text)
    except ElementTree.ParseError as error:
        raise RegisterRefusal(f"the command is not XML: {error}") from None


def cashier_of(root):
    if root.tag != "cashier" or set(root.attrib) != {"name", "inn"}:
        raise RegisterRefusal("a shift command is one \"cashier\" element with \"name\" and \"inn\"")
    name, inn = root.attrib["name"], root.attrib["inn"]
    if not name.strip():
        raise RegisterRefusal("the cashier has no name")
    if inn and not re.fullmatch(r"[0-9]{12}", inn):
        raise RegisterRefusal("the cashier's INN is not 12 digits")
    return {"name": name, "inn": inn}


class Evotor(HttpStandIn):
    """Knobs are keyed by command ("getInfo", "openShift", "closeShift") or "*". Beyond the
    transport knobs, all applied to the reply after acting:
      "attrs": {name: text or null}  set (or, with null, remove) attributes of the root
      "root": name                   the root element's name
      "dtd": true                    a document type declaration before the root
      "extra_nodes": N               N empty child elements inside the root
      "namespace": "default"|"prefixed"  the root in a default namespace, or the root and
                                     its attributes under a prefix ("e:code", …)
      "references": true             attribute values written as character references
      "bad_utf8": true               a byte 0xFF inside the root's attributes
      "malformed": true              the document cut before its end"""

    def knob_keys(self, request):
        return (COMMANDS.get(request.header("x-method-id") or "", "unknown"),)

    def act(self, request, state, entry):
        if request.path != "/":
            return Reply(404)
        if request.method != "POST":
            return Reply(405)
        command = COMMANDS.get(request.header("x-method-id") or "")
        if command is None:
            return Reply(400, b"unknown x-method-id", "text/plain")
        if not (request.header("Content-Type") or "").lower().startswith("application/xml"):
            return Reply(415)
        attrs = {"code": "0", "factoryNumber": state["serial"]}
        try:
            root = parse_command(request)
            if command == "getInfo":
                if root.tag != "getInfo" or root.attrib.get("state") != "true":
                    raise RegisterRefusal("the status command is <getInfo state=\"true\"/>")
                attrs["sessionState"] = str(FiscalStorage.shift_state(state))
            elif command == "openShift":
                FiscalStorage.open_shift(state, cashier=cashier_of(root))
            else:
                FiscalStorage.close_shift(state, cashier=cashier_of(root))
        except (RegisterRefusal, UnicodeDecodeError) as refusal:
            attrs["code"] = str(getattr(refusal, "code", BAD_REQUEST))
            attrs["message"] = str(refusal)
        reply = Reply(200, self.document(attrs, {}), XML_TYPE)
        reply.attrs = attrs
        return reply

    def shape(self, reply, entry):
        shaping = ("attrs", "root", "dtd", "extra_nodes", "namespace", "references", "bad_utf8", "malformed")
        if not hasattr(reply, "attrs") or not any(key in entry for key in shaping):
            return reply
        attrs = dict(reply.attrs)
        for name, value in entry.get("attrs", {}).items():
            if value is None:
                attrs.pop(name, None)
            else:
                attrs[name] = str(value)
        reply.body = self.document(attrs, entry)
        return reply

    @staticmethod
    def document(attrs, entry):
        root = entry.get("root", "result")
        namespace = entry.get("namespace")
        prefix = "e:" if namespace == "prefixed" else ""
        head = f"<{prefix}{root}"
        if namespace == "default":
            head += ' xmlns="urn:brovik:stand-in:evotor"'
        elif namespace == "prefixed":
            head += ' xmlns:e="urn:brovik:stand-in:evotor"'
        text = head.encode("utf-8")
        for name, value in attrs.items():
            text += f" {prefix}{name}={quote(value, bool(entry.get('references')))}".encode("utf-8")
        if entry.get("bad_utf8"):
            text += b' note="\xff"'
        children = int(entry.get("extra_nodes", 0))
        if children:
            text += b">" + b"<n/>" * children + f"</{prefix}{root}>".encode("utf-8")
        else:
            text += b"/>"
        prolog = b'<?xml version="1.0" encoding="UTF-8"?>\n'
        if entry.get("dtd"):
            prolog += f'<!DOCTYPE {prefix}{root} [<!ENTITY serial "x">]>\n'.encode("utf-8")
        whole = prolog + text
        return whole[: len(whole) // 2] if entry.get("malformed") else whole


def main():
    parser = argparse.ArgumentParser(description="Stand-in of an Evotor register (tests only).")
    common_arguments(parser, default_port=EVOTOR_PORT)
    args = parser.parse_args()
    storage = FiscalStorage(args.state, args.serial or "00307900000001")
    serve(Evotor(storage, Knobs(args.knobs), JsonLog(args.log)), args.host, args.port, args.port_file,
          args.reuse_port)


if __name__ == "__main__":
    main()
