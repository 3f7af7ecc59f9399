#!/usr/bin/python3
"""Reads a workbook with xlrd, as the benchmark's yardstick.
Usage: xlrd_read.py FILE. Reads it three times; prints the first sheet's
rows and columns, the milliseconds open_workbook took at the first reading
and at the best one, and the process's peak memory in MB."""
import resource
import sys
import time

import xlrd

times = []
for _ in range(3):
    book = None
    start = time.perf_counter()
    book = xlrd.open_workbook(sys.argv[1])
    times.append((time.perf_counter() - start) * 1000)
sheet = book.sheet_by_index(0)
peak = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss / 1024
print("%d %d %.0f %.0f %.1f" % (sheet.nrows, sheet.ncols, times[0], min(times), peak))
