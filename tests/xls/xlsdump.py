#!/usr/bin/python3
"""Prints what xlrd reads from .xls files, formatting included, as JSON.

Usage: xlsdump.py FILE...  One object per file: sheets with their cells
(type, value, font, number format, alignment, wrap, borders), merged ranges,
row heights and column widths. With --values only the cell values.
"""
import json
import sys

import xlrd


def dump(path, values_only):
    book = xlrd.open_workbook(path, formatting_info=not values_only)
    sheets = []
    for sh in book.sheets():
        cells = {}
        for r in range(sh.nrows):
            for c in range(sh.ncols):
                cell = sh.cell(r, c)
                if values_only:
                    if cell.ctype != xlrd.XL_CELL_EMPTY:
                        cells["%d,%d" % (r, c)] = [cell.ctype, cell.value]
                    continue
                xf = book.xf_list[cell.xf_index]
                font = book.font_list[xf.font_index]
                fmt = book.format_map[xf.format_key].format_str
                b = xf.border
                cells["%d,%d" % (r, c)] = {
                    "type": cell.ctype, "value": cell.value,
                    "font": font.name, "size": font.height / 20.0, "bold": bool(font.bold),
                    "format": fmt, "align": xf.alignment.hor_align, "wrap": xf.alignment.text_wrapped,
                    "borders": [b.left_line_style, b.right_line_style, b.top_line_style, b.bottom_line_style],
                }
        info = {"name": sh.name, "nrows": sh.nrows, "ncols": sh.ncols, "cells": cells}
        if not values_only:
            info["merges"] = [list(m) for m in sh.merged_cells]
            info["rows"] = {str(r): [ri.height / 20.0, bool(ri.has_default_height) is False]
                            for r, ri in sh.rowinfo_map.items()}
            info["cols"] = {str(c): ci.width / 256.0 for c, ci in sh.colinfo_map.items()}
        sheets.append(info)
    return {"sheets": sheets}


def main():
    args = sys.argv[1:]
    values_only = "--values" in args
    files = [a for a in args if a != "--values"]
    json.dump([dump(f, values_only) for f in files], sys.stdout, ensure_ascii=False)


main()
