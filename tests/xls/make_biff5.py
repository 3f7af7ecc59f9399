#!/usr/bin/python3
"""Writes a small Excel 5.0/95 (BIFF5) workbook whose texts are in code page
936, as older programs of the office wrote them. Usage: make_biff5.py FILE"""
import struct
import sys

from xlwt import CompoundDoc


def rec(rtype, data):
    return struct.pack("<HH", rtype, len(data)) + data


def text8(s):
    b = s.encode("gbk")
    return struct.pack("<B", len(b)) + b


def sheet(rows):
    out = rec(0x0809, struct.pack("<HHHH", 0x0500, 0x0010, 0x0DBB, 0x07CC))
    out += rec(0x0200, struct.pack("<HHHHH", 0, len(rows), 0, max(len(r) for r in rows), 0))
    for r, row in enumerate(rows):
        for c, v in enumerate(row):
            if v is None:
                continue
            if isinstance(v, str):
                b = v.encode("gbk")
                out += rec(0x0204, struct.pack("<HHHH", r, c, 15, len(b)) + b)
            else:
                out += rec(0x0203, struct.pack("<HHHd", r, c, 15, v))
    return out + rec(0x000A, b"")


def main():
    sheets = [("班级", [["行政班代码", "行政班名称", "年级"], [2013001, "会计1301班", 2013],
                        ["2013002", "财务 管理", 2013]]),
              ("Sheet2", [["x"]])]
    glob = rec(0x0809, struct.pack("<HHHH", 0x0500, 0x0005, 0x0DBB, 0x07CC))
    glob += rec(0x0042, struct.pack("<H", 936))
    font = rec(0x0031, struct.pack("<HHHHHBBBB", 200, 0, 0x7FFF, 400, 0, 0, 0, 134, 0) + text8("宋体"))
    glob += font * 5
    xf = rec(0x00E0, struct.pack("<HHHBBBBII", 0, 0, 0xFFF5, 0x20, 0, 0, 0, 0, 0x20C0))
    glob += xf * 15 + rec(0x00E0, struct.pack("<HHHBBBBII", 0, 0, 0x0001, 0x20, 0, 0, 0, 0, 0x20C0))
    bodies = [sheet(rows) for _, rows in sheets]
    bound = [rec(0x0085, struct.pack("<IH", 0, 0) + text8(name)) for name, _ in sheets]
    pos = len(glob) + sum(len(b) for b in bound) + 4
    for i, (name, _) in enumerate(sheets):
        bound[i] = rec(0x0085, struct.pack("<IH", pos, 0) + text8(name))
        pos += len(bodies[i])
    stream = glob + b"".join(bound) + rec(0x000A, b"") + b"".join(bodies)
    if len(stream) < 4096:
        stream += b"\0" * (4096 - len(stream))
    CompoundDoc.XlsDoc().save(sys.argv[1], stream)


main()
