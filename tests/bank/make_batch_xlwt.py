#!/usr/bin/python3
"""Writes a batch deduction result with xlwt, as the online bank's export
would: two title rows, the heading row, cards and memos as text."""
import sys

import xlwt

book = xlwt.Workbook(encoding="utf-8")
sh = book.add_sheet("代扣结果")
sh.write(0, 0, "批量代扣结果")
sh.write(1, 0, "批次号：20261008001")
for c, h in enumerate(["序号", "付款账号", "付款人姓名", "金额", "摘要", "交易结果"]):
    sh.write(2, c, h)
rows = [
    [1, "6222000000000001", "张一", 1234.56, "11010120000101001x学费", "成功"],
    [2, "6222000000000002", "王二", 10, "11010120000101002X", "失败"],
    [3, "6222000000000003", "李三", "50.00", "11010120000101003X", "成功"],
]
for r, row in enumerate(rows):
    for c, v in enumerate(row):
        sh.write(3 + r, c, v)
book.save(sys.argv[1])
