#!/usr/bin/python3
"""Writes a registration workbook with xlwt, as the registration office's
program would: two title rows, the heading "▲学号", numbers and a date."""
import datetime
import sys

import xlwt

book = xlwt.Workbook(encoding="utf-8")
sh = book.add_sheet("Sheet1")
sh.write(0, 0, "学生基本信息表")
sh.write(1, 0, "2013级新生")
headings = ["▲学号", "姓名", "性别", "考生号", "行政班", "年级", "身份证号", "学生类别", "层次", "学院",
            "专业代码", "专业名称", "入学日期"]
for c, h in enumerate(headings):
    sh.write(2, c, h)
date = xlwt.easyxf(num_format_str="yyyy-mm-dd")
rows = [
    [2013001, "王一", "男", 13150101000001, "计算机1301", 2013, "110101199000000101", "普通全日制", "专科",
     "信息学院", "", "计算机应用", datetime.date(2013, 9, 1)],
    [2013002, "王二", "女", 13150101000002, "计算机1301", 2013, " 11010119900000010x ", "", "本科",
     "信息学院", "M02", "软件技术", datetime.date(2013, 9, 2)],
]
for r, row in enumerate(rows):
    for c, v in enumerate(row):
        if isinstance(v, datetime.date):
            sh.write(3 + r, c, v, date)
        elif v != "":
            sh.write(3 + r, c, v)
other = book.add_sheet("汇总")
other.write(0, 0, "学号")
other.write(1, 0, "不是这一张")
book.save(sys.argv[1])
