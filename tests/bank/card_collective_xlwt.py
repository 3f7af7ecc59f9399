#!/usr/bin/python3
"""Writes a collective card list workbook with xlwt, as the finance office
keeps it: two title rows above the heading row, the ID and card numbers as
text, one card number stored as a number. Usage: card_collective_xlwt.py FILE ROWS
where ROWS is a JSON list of [name, id, card] (a card given as a number is
written as a number cell)."""
import json
import sys

import xlwt

book = xlwt.Workbook(encoding="utf-8")
sh = book.add_sheet("Sheet1")
sh.write(0, 0, "澜岳学院统一办理银行卡名单")
sh.write(1, 0, "制表：计财处")
for c, h in enumerate(["序号", "姓名", "性别", "身份证号", "学院", "专业", "班级", "账号"]):
    sh.write(2, c, h)
for r, (name, idnum, card) in enumerate(json.loads(sys.argv[2])):
    sh.write(3 + r, 0, r + 1)
    sh.write(3 + r, 1, name)
    sh.write(3 + r, 2, "男")
    sh.write(3 + r, 3, idnum)
    if card != "":
        sh.write(3 + r, 7, card)
other = book.add_sheet("汇总")
other.write(0, 0, "不是这一张")
book.save(sys.argv[1])
