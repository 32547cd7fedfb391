#!/usr/bin/env python3
"""Writes a Japanese document for measuring the analysis by hand: pages of Shift_JIS text in a
non-embedded Adobe-Japan1 font, horizontal (90ms-RKSJ-H) and, every fourth page, vertical
(90ms-RKSJ-V), with a W array of proportional widths for half-width characters.
    bench/make_japanese.py [OUT] [PAGES]     (default /tmp/japanese.pdf, 40 pages)
"""
import sys

OUT = sys.argv[1] if len(sys.argv) > 1 else "/tmp/japanese.pdf"
PAGES = int(sys.argv[2]) if len(sys.argv) > 2 else 40

SENTENCES = [
    "文書を開くと、最初のページがすぐに表示されます。",
    "検索した語は、ページの上で色を付けて示されます。",
    "縦書きの本も、右から左へ読み進めることができます。",
    "見開き表示では、二つのページを並べて読みます。",
    "目次から章を選ぶと、そのページへ移動します。",
    "サムネイルの一覧で、読みたいページを探せます。",
    "拡大と縮小は、ツールバーのボタンで行います。",
    "選んだ文字列は、クリップボードへコピーできます。",
    "古い文書の文字コードも、正しく読み取ります。",
    "印刷の前に、用紙の向きと大きさを確かめます。",
    "ＡＢＣ１２３のような全角の英数字も混ざります。",
    "半角のｶﾀｶﾅや ASCII text 2026 も同じ行に並びます。",
]


def sjis_literal(text):
    data = text.encode("cp932")
    out = bytearray(b"(")
    for b in data:
        if b in b"()\\":
            out += b"\\" + bytes([b])
        elif b < 0x20 or b > 0x7E:
            out += b"\\%03o" % b
        else:
            out.append(b)
    return bytes(out) + b")"


def page_content(number):
    vertical = number % 4 == 0
    lines = []
    rotated = SENTENCES[number % len(SENTENCES):] + SENTENCES[:number % len(SENTENCES)]
    text = [rotated[i % len(rotated)] for i in range(36)]
    out = bytearray(b"BT\n")
    if vertical:
        out += b"/F2 11 Tf\n"
        x = 560
        for line in text[:26]:
            out += b"1 0 0 1 %d 800 Tm %s Tj\n" % (x, sjis_literal(line))
            x -= 20
    else:
        out += b"/F1 11 Tf 14 TL 40 800 Td\n"
        for line in text:
            out += sjis_literal(line) + b" '\n"
    out += b"ET\n"
    return bytes(out)


def font(encoding):
    return ("<< /Type /Font /Subtype /Type0 /BaseFont /KozMinPr6N-Regular-%s /Encoding /%s "
            "/DescendantFonts [%%d 0 R] >>" % (encoding, encoding))


objects = {}
objects[1] = b"<< /Type /Catalog /Pages 2 0 R >>"
objects[3] = (font("90ms-RKSJ-H") % 5).encode()
objects[4] = (font("90ms-RKSJ-V") % 5).encode()
# Half-width katakana (CIDs 327-389 in Adobe-Japan1) at half width.
objects[5] = (b"<< /Type /Font /Subtype /CIDFontType0 /BaseFont /KozMinPr6N-Regular "
              b"/CIDSystemInfo << /Registry (Adobe) /Ordering (Japan1) /Supplement 6 >> "
              b"/FontDescriptor 6 0 R /DW 1000 /W [1 [250 333 408 500] 327 389 500] >>")
objects[6] = (b"<< /Type /FontDescriptor /FontName /KozMinPr6N-Regular /Flags 6 "
              b"/FontBBox [-200 -300 1100 900] /ItalicAngle 0 /Ascent 880 /Descent -120 "
              b"/CapHeight 740 /StemV 80 >>")
kids = []
next_number = 7
for n in range(1, PAGES + 1):
    page, content = next_number, next_number + 1
    next_number += 2
    kids.append(b"%d 0 R" % page)
    data = page_content(n)
    objects[page] = (b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] "
                     b"/Resources << /Font << /F1 3 0 R /F2 4 0 R >> >> /Contents %d 0 R >>"
                     % content)
    objects[content] = b"<< /Length %d >>\nstream\n" % len(data) + data + b"\nendstream"
objects[2] = b"<< /Type /Pages /Kids [" + b" ".join(kids) + b"] /Count %d >>" % PAGES

out = bytearray(b"%PDF-1.4\n%\xe2\xe3\xcf\xd3\n")
size = max(objects) + 1
offsets = {}
for number in sorted(objects):
    offsets[number] = len(out)
    out += b"%d 0 obj\n" % number + objects[number] + b"\nendobj\n"
xref = len(out)
out += b"xref\n0 %d\n0000000000 65535 f\r\n" % size
for number in range(1, size):
    out += b"%010d 00000 n\r\n" % offsets[number]
out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (size, xref)
with open(OUT, "wb") as f:
    f.write(out)
print("%s: %d pages" % (OUT, PAGES))
