#!/usr/bin/python3
"""Writes python.zip, a bill package made by Python's zipfile: a zip writer
that is not ours (its own headers, data descriptors, two entries and an
archive comment). Run once; the file it wrote is kept beside it and read by the
tests."""
import base64
import sys
import zipfile

out = sys.argv[1] if len(sys.argv) > 1 else "python.zip"
bills = ("<root>" + "<bill><name>甲</name><amount>1300.00</amount></bill>" * 12 + "</root>").encode("utf-8")
with open(out, "wb") as raw:
    # an unseekable stream makes zipfile write a data descriptor
    class Stream:
        def __init__(self, f):
            self.f = f

        def write(self, b):
            return self.f.write(b)

        def flush(self):
            self.f.flush()

    with zipfile.ZipFile(Stream(raw), "w", compression=zipfile.ZIP_DEFLATED) as z:
        z.comment = b"bills"
        z.writestr("N.b64", base64.b64encode(bills))
        z.writestr("readme.txt", b"two entries")
