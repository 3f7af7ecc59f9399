#!/usr/bin/python3
"""Writes a loan transfer workbook with xlwt: the list on the first sheet,
a sheet "高校到账明细" second that must not be read."""
import sys

import xlwt

book = xlwt.Workbook(encoding="utf-8")
first = book.add_sheet("到账")
second = book.add_sheet("高校到账明细")
headings = ["序号", "学生姓名", "院系名称", "专业名称", "入学年份", "高校转账金额", "转账备注"]
for sheet in (first, second):
    for c, h in enumerate(headings):
        sheet.write(0, c, h)
rows = [
    [1, "学生11", "信息学院", "计算机应用", 2012, 6000, "110101199001010011"],
    [2, "学生12", "信息学院", "计算机应用", 2012, "2500.5", "110101199001010012"],
]
for r, row in enumerate(rows):
    for c, v in enumerate(row):
        first.write(1 + r, c, v)
second.write(1, 1, "不读")
second.write(1, 5, 999)
second.write(1, 6, "110101199001010013")
book.save(sys.argv[1])
