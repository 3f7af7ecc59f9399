# Prints every cell of the first sheet of a workbook as xlrd reads it:
# "row,col|kind|value|font name|size|bold|format", then the sheet's name.
import sys
import xlrd

book = xlrd.open_workbook(sys.argv[1], formatting_info=True)
sheet = book.sheet_by_index(0)
kinds = {xlrd.XL_CELL_TEXT: "text", xlrd.XL_CELL_NUMBER: "number"}
for r in range(sheet.nrows):
    for c in range(sheet.ncols):
        cell = sheet.cell(r, c)
        if cell.ctype == xlrd.XL_CELL_EMPTY:
            continue
        xf = book.xf_list[cell.xf_index]
        font = book.font_list[xf.font_index]
        fmt = book.format_map[xf.format_key].format_str
        value = cell.value if cell.ctype == xlrd.XL_CELL_TEXT else repr(cell.value)
        print("%d,%d|%s|%s|%s|%g|%d|%s" % (r, c, kinds.get(cell.ctype, cell.ctype), value, font.name,
                                           font.height / 20, font.bold, fmt))
print("sheet|%s|%d" % (sheet.name, book.biff_version))
