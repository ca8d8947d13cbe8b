#!/usr/bin/env python3
"""Gives the private X display's keyboard the Cyrillic letters on keys of their own.

xdotool types a character missing from the keyboard map by mapping it onto a spare key for the
moment of the press; a window that reads the press after the map has moved on to the next
character sees another letter or none, and a test that types a Russian word loses a letter now
and then, more often on a loaded machine. With every letter on a key of its own, nothing is
remapped while typing. The letters take keys the test display does not use: keys without
symbols, then multimedia keys (XF86*) and the function keys beyond F12.

    tests/app/cyrillic_keys.py   (uses $DISPLAY)
"""
import os
import re
import subprocess
import sys

# The lower-case letters; each key's second level holds the capital. xdotool looks a character
# up by its Unicode keysym (U0448 for «ш»), not by the legacy Cyrillic_ names.
LETTERS = [chr(c) for c in range(ord("а"), ord("я") + 1)] + ["ё"]


def main():
    display = os.environ["DISPLAY"]
    keymap = subprocess.run(["/usr/bin/xkbcomp", "-xkb", display, "-"], check=True, capture_output=True,
                            text=True).stdout
    codes_start = keymap.index("xkb_keycodes")
    symbols_start = keymap.index("xkb_symbols")
    symbols_end = keymap.index("\n};", symbols_start)
    names = re.findall(r"<(\w+)>\s*=\s*(\d+);", keymap[codes_start:keymap.index("\n};", codes_start)])
    symbols = keymap[symbols_start:symbols_end]
    lines = symbols.split("\n")
    defined = {}
    for index, line in enumerate(lines):
        found = re.match(r"\s*key\s+<(\w+)>\s*\{(.*)\};\s*$", line)
        if found:
            defined[found.group(1)] = (index, found.group(2))
    in_modifiers = set(re.findall(r"<(\w+)>", " ".join(l for l in lines if "modifier_map" in l)))

    def spare(name):
        if name in in_modifiers:
            return False
        if name not in defined:
            return True
        keysyms = re.findall(r"[A-Za-z_][A-Za-z0-9_]*", defined[name][1].split("[", 1)[-1])
        return bool(keysyms) and all(k.startswith("XF86") or re.fullmatch(r"F(1[3-9]|2\d|3[0-5])", k)
                                     or k == "NoSymbol" for k in keysyms)

    keys = [name for name, _ in sorted(names, key=lambda n: -int(n[1])) if spare(name)]
    if len(keys) < len(LETTERS):
        sys.exit(f"only {len(keys)} spare keys for {len(LETTERS)} letters")
    added = []
    for name, letter in zip(keys, LETTERS):
        line = f"    key <{name}> {{ [ U{ord(letter):04X}, U{ord(letter.upper()):04X} ] }};"
        if name in defined:
            lines[defined[name][0]] = line
        else:
            added.append(line)
    keymap = keymap[:symbols_start] + "\n".join(lines + added) + keymap[symbols_end:]
    subprocess.run(["/usr/bin/xkbcomp", "-w", "0", "-", display], input=keymap, check=True, text=True,
                   capture_output=True)


if __name__ == "__main__":
    main()
