#!/usr/bin/python3
"""Writes pyshp.dbf, a table of admitted students, with pyshp: a dBASE
writer that is not ours (GBK texts, numeric fields right-aligned, its own
header). Run once; the file it wrote is kept beside it and read by the tests."""
import sys

import shapefile

out = sys.argv[1] if len(sys.argv) > 1 else "pyshp.dbf"
with open(out, "wb") as dbf:
    w = shapefile.Writer(dbf=dbf, encoding="gbk")
    w.field("SFZH", "C", 20)
    w.field("KSH", "C", 14)
    w.field("XM", "C", 10)
    w.field("PCDM", "C", 2)
    w.field("LQZY", "C", 4)
    w.field("TDDW", "C", 4)
    w.field("KLDM", "C", 2)
    w.field("XBDM", "N", 1, 0)
    w.field("ZF", "N", 6, 1)
    w.record("11010119900307123X", "13150101", "张三丰", "1", "01", "T1", "5", 1, 512.5)
    w.record("110101199003071234", "13150102", "欧阳娜娜", "1", "01", "T1", "5", 2, 498.0)
    w.record("110101199003071250", "13150103", "李四", "1", "01", "T1", "5", 1, 0)
    w.close()
