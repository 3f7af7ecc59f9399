#!/usr/bin/python3
"""Writes an accommodation declaration workbook with xlwt, as an office's
spreadsheet program would: a sheet "sheet1", the headings in row 1, an
amount as a number and one as text, and a second sheet that is not read."""
import sys

import xlwt

book = xlwt.Workbook(encoding="utf-8")
sh = book.add_sheet("sheet1")
for c, h in enumerate(["序号", "xm", "sfzh", "zsbz"]):
    sh.write(0, c, h)
sh.write(1, 0, 1)
sh.write(1, 1, " 张三 ")
sh.write(1, 2, "11010119900101123x")
sh.write(1, 3, 1200.5)
sh.write(2, 0, 2)
sh.write(2, 1, "李四")
sh.write(2, 2, "110101199002021234")
sh.write(2, 3, "1500")
other = book.add_sheet("sheet2")
other.write(0, 0, "xm")
book.save(sys.argv[1])
