#!/usr/bin/python3
"""Writes the benchmark's text-heavy workbook with xlwt: one sheet of 65,536
rows (a heading row and 65,535 records) by ten columns, five texts (IDs,
Chinese names, classes, an 8-bit programme name, a mixed remark) and five
amounts in yuan and fen, about 14 MB. Usage: xlwt_sheet.py FILE"""
import sys

import xlwt

book = xlwt.Workbook(encoding="utf-8")
sheet = book.add_sheet("data")
surnames = "王李张刘陈杨黄赵吴周徐孙马朱胡郭何高林罗"
given = "伟芳娜敏静丽强磊军洋勇艳杰娟涛明超秀霞平"
for c, h in enumerate(["学号", "姓名", "班级", "专业", "备注", "学费", "住宿费", "教材费", "已交", "欠费"]):
    sheet.write(0, c, h)
for r in range(1, 65536):
    sheet.write(r, 0, "S2013%06d" % r)
    sheet.write(r, 1, surnames[r % 20] + given[r // 20 % 20] + given[r // 400 % 20])
    sheet.write(r, 2, "2013级%d班" % (r // 40))
    sheet.write(r, 3, "Finance and Accounting %d" % (r % 97))
    sheet.write(r, 4, "第%d号 remark %d, paid at desk %d" % (r, r * 7, r % 9))
    for c in range(5):
        sheet.write(r, 5 + c, (r * 3761 * (c + 1)) % 1000000 / 100)
book.save(sys.argv[1])
