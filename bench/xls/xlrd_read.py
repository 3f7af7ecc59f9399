#!/usr/bin/python3
"""Reads a workbook with xlrd, as the benchmark's yardstick.
Usage: xlrd_read.py FILE TITLES (TITLES: title rows above the headings).
Reads it three times; prints, as bench_xls's reading step does, the first
sheet's rows and columns, its records (rows below the headings), the
milliseconds open_workbook took at the first reading and at the best one,
elapsed and of CPU, and the process's peak memory in MB."""
import resource
import sys
import time

import xlrd

times, cpus = [], []
for _ in range(3):
    book = None
    start, cpu = time.perf_counter(), time.process_time()
    book = xlrd.open_workbook(sys.argv[1])
    times.append((time.perf_counter() - start) * 1000)
    cpus.append((time.process_time() - cpu) * 1000)
sheet = book.sheet_by_index(0)
peak = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss / 1024
records = max(0, sheet.nrows - int(sys.argv[2]) - 1)
print("%d %d %d %.0f %.0f %.1f %.1f %.1f" % (sheet.nrows, sheet.ncols, records, times[0], min(times), cpus[0],
                                             min(cpus), peak))
