#!/usr/bin/env python3
"""Writes a brew-shaped `brew outdated --json=v2` report of at least SIZE MiB to PATH.

Usage: make_report.py PATH [SIZE]

The entries look like real ones (names, version lists, pinned flags, cask versions with commas)
and are pretty-printed as brew prints them, so the parser sees realistic strings and white space.
"""
import sys

path = sys.argv[1]
size = int(sys.argv[2]) * 1024 * 1024 if len(sys.argv) > 2 else 200 * 1024 * 1024

formula = """    {
      "name": "tool-%d",
      "installed_versions": [
        "1.%d.0",
        "1.%d.1_1"
      ],
      "current_version": "1.%d.2",
      "pinned": %s,
      "pinned_version": %s
    }"""
cask = """    {
      "name": "app-%d",
      "installed_versions": [
        "4.%d,2025.06"
      ],
      "current_version": "4.%d,2025.07"
    }"""

with open(path, "w", encoding="utf-8") as out:
    written = out.write('{\n  "formulae": [\n')
    i = 0
    while written < size * 0.9:
        pinned = i % 17 == 0
        entry = formula % (i, i, i, i, "true" if pinned else "false",
                           '"1.%d.0"' % i if pinned else "null")
        written += out.write((",\n" if i else "") + entry)
        i += 1
    written += out.write('\n  ],\n  "casks": [\n')
    j = 0
    while written < size:
        written += out.write((",\n" if j else "") + cask % (j, j, j))
        j += 1
    out.write("\n  ]\n}\n")
print("%d formulae, %d casks" % (i, j))
