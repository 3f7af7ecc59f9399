#!/usr/bin/python3
"""Writes a small workbook with xlwt, as another program than ours would.
Usage: make_xlwt.py FILE [--1904] [--short]  (--1904: the 1904 date system;
--short: without the long texts)"""
import datetime
import sys

import xlwt

book = xlwt.Workbook(encoding="utf-8")
book.dates_1904 = "--1904" in sys.argv[2:]
zeta = book.add_sheet("Zeta")
zeta.write(0, 0, "not this one")
sh = book.add_sheet("Sheet1")
for c, h in enumerate(["行政班代码", "行政班名称", "身份证号", "银行卡号", "入学日期", "", "金额"]):
    if h:
        sh.write(0, c, h)
date = xlwt.easyxf(num_format_str="yyyy-mm-dd")
sh.write(1, 0, 2013001)
sh.write(1, 1, "会计1301")
sh.write(1, 2, "110101199001011234")
sh.write(1, 3, 6222021234567890)
sh.write(1, 4, datetime.date(2013, 9, 1), date)
sh.write(1, 6, 4500.5)
sh.write(2, 0, 2013002)
sh.write(2, 1, "会计 1301")
sh.write(2, 2, "11010119900101123X")
sh.write(3, 2, "最后一行")
other = book.add_sheet("学生 名单")
for c, h in enumerate(["姓名", "时间", "钟点", "在读", "核对", "备注", "身份证号"]):
    other.write(0, c, h)
other.write(1, 0, "张三")
other.write(1, 1, datetime.datetime(2013, 9, 1, 8, 30, 15), xlwt.easyxf(num_format_str="yyyy-mm-dd hh:mm:ss"))
other.write(1, 2, datetime.time(17, 5, 0), xlwt.easyxf(num_format_str="hh:mm:ss"))
other.write(1, 3, True)
other.write(2, 3, False)
other.row(1).set_cell_error(4, 0x2A)  # #N/A
long = "--short" not in sys.argv[2:]
other.write(1, 5, "备注" * (5000 if long else 50) + "end")  # 10,003 characters over several records
other.write(2, 5, "note-" * (3000 if long else 30))        # 15,000 8-bit characters
other.write(1, 6, 110101199003071234)              # an ID number typed as a number
book.save(sys.argv[1])
