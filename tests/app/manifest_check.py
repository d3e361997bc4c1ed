#!/usr/bin/env python3
"""The three shipped programs of both Windows builds carry the application manifest: run with
the person's own rights (asInvoker, so a refused write fails openly and is never virtualized),
Windows 7 to 11 named as supported, UTF-8 as the ANSI code page.
Usage: manifest_check.py <windows build dir>...   (each holds src/vexa.exe, encoders/*.exe)
The first is the product and must be there; a later one is checked where it was built (a
machine that runs 32-bit code builds no 64-bit stand-in)."""
import os
import struct
import sys
import xml.etree.ElementTree as ET

PROGRAMS = ("src/vexa.exe", "encoders/Bladeenc.exe", "encoders/codec.exe")
SUPPORTED = {
    "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}": "Windows 7",
    "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}": "Windows 8",
    "{1f676c76-80e1-4239-95bb-83d0f6d0da78}": "Windows 8.1",
    "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}": "Windows 10 and 11",
}


def rsrc(data):
    """The bytes of the .rsrc section."""
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    if data[pe:pe + 4] != b"PE\0\0":
        raise ValueError("no PE file")
    sections, opt_size = struct.unpack_from("<H", data, pe + 6)[0], struct.unpack_from("<H", data, pe + 20)[0]
    at = pe + 24 + opt_size
    for i in range(sections):
        name = data[at + 40 * i:at + 40 * i + 8].rstrip(b"\0")
        size, offset = struct.unpack_from("<II", data, at + 40 * i + 16)
        if name == b".rsrc":
            return data[offset:offset + size]
    raise ValueError("no .rsrc section")


def problems(path):
    section = rsrc(open(path, "rb").read())
    start, end = section.find(b"<?xml"), section.find(b"</assembly>")
    if start < 0 or end < 0:
        return ["no manifest in .rsrc"]
    root = ET.fromstring(section[start:end + len(b"</assembly>")])
    found = []
    levels = [e.get("level") for e in root.iter() if e.tag.endswith("}requestedExecutionLevel")]
    if levels != ["asInvoker"]:
        found.append(f"requestedExecutionLevel {levels}, want ['asInvoker']")
    ids = {e.get("Id") for e in root.iter() if e.tag.endswith("}supportedOS")}
    for guid, name in SUPPORTED.items():
        if guid not in ids:
            found.append(f"supportedOS {name} missing")
    pages = [(e.text or "").strip() for e in root.iter() if e.tag.endswith("}activeCodePage")]
    if pages != ["UTF-8"]:
        found.append(f"activeCodePage {pages}, want ['UTF-8']")
    return found


failed = 0
for i, build in enumerate(sys.argv[1:]):
    if i > 0 and not os.path.isdir(build):
        print(f"skipped - {build}: not built on this machine")
        continue
    for program in PROGRAMS:
        path = f"{build}/{program}"
        try:
            found = problems(path)
        except (OSError, ValueError, ET.ParseError) as e:
            found = [str(e)]
        for p in found:
            print(f"FAIL - {path}: {p}")
        if not found:
            print(f"ok - {path} runs asInvoker, names Windows 7 to 11, UTF-8 code page")
        failed += bool(found)
sys.exit(1 if failed or len(sys.argv) < 2 else 0)
