"""The peer for the label benchmark: 500 Code 128 labels of 2 x 1 inches made with ReportLab.

Each page carries the symbol 136 points wide and 54 points high (45 points of bars and the
value in Helvetica 9 under them), centred inside 4-point margins, as Tessivane draws it.
Prints the mean seconds of one document, built in memory, after one warm-up run.
"""
import io
import sys
import time

from reportlab.graphics.barcode import code128
from reportlab.pdfgen import canvas

WIDTH, HEIGHT = 144, 72
SYMBOL_WIDTH, BARS_HEIGHT = 136.0, 45.0


def symbol(value, bar_width):
    return code128.Code128(value, barWidth=bar_width, barHeight=BARS_HEIGHT, quiet=False,
                           humanReadable=True, fontName="Helvetica", fontSize=9)


def build(values):
    out = io.BytesIO()
    pdf = canvas.Canvas(out, pagesize=(WIDTH, HEIGHT), pageCompression=1)
    for value in values:
        unit = symbol(value, 1.0)
        barcode = symbol(value, SYMBOL_WIDTH / unit.width)
        barcode.drawOn(pdf, 4, 9)
        pdf.showPage()
    pdf.save()
    return out.getvalue()


def main():
    runs = int(sys.argv[1]) if len(sys.argv) > 1 else 1
    values = ["0514-A002-%04d" % n for n in range(1, 501)]
    if len(sys.argv) > 2:
        with open(sys.argv[2], "wb") as sample:
            sample.write(build(values))
    build(values)
    start = time.perf_counter()
    for _ in range(runs):
        build(values)
    print((time.perf_counter() - start) / runs)


if __name__ == "__main__":
    main()
