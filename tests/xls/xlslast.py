#!/usr/bin/python3
"""Prints the row count, column count and last cell of a large .xls file's first sheet."""
import sys

import xlrd

book = xlrd.open_workbook(sys.argv[1])
sh = book.sheet_by_index(0)
print(sh.nrows, sh.ncols, round(sh.cell_value(sh.nrows - 1, sh.ncols - 1), 4))
