#!/usr/bin/env python3
"""Writes large and hostile PDFs for measuring the analysis and the renderer by hand.

    bench/make_hostile_pdfs.py DIR [NAME ...]

Without names, every file below is written into DIR:
  pages200k.pdf   200,000 small text pages
  text1k.pdf      1,000 pages of prose: "the" 30 times a page, "lighthouse" on every tenth page
  annots65k.pdf   one page with 65,000 annotations held in one object stream
  denselinks.pdf  a tagged page with 32,767 links and as many structure elements, all in object
                  streams of 100 objects each
  cycle.pdf       a page tree whose second node leads back to the root (two pages reachable)
  images30.pdf    30 pages, each a Flate-compressed 4000x4000 RGB image of zeros
  cmyk16.pdf      ten pages, each an 8192x8192 16-bit CMYK image of zeros
  greyscans.pdf   30 pages, each a 5000x7000 grey image of noise-like rows
  fonts200.pdf    200 fonts, each with a ToUnicode range 0000-FFFF onto a 256-unit string
  fanout.pdf      forms drawing the next form ten times, eight levels deep
  widths20m.pdf   one page whose font has a /Widths array of 20 million entries (80 MB)
"""
import os
import sys
import zlib


class Writer:
    def __init__(self):
        self.objects = {}

    def add(self, number, body):
        self.objects[number] = body if isinstance(body, bytes) else body.encode("latin-1")

    def stream(self, number, data, entries="", compress=True):
        if compress:
            data = zlib.compress(data, 9)
            entries += " /Filter /FlateDecode"
        self.add(number, b"<< /Length %d %s >>\nstream\n" % (len(data), entries.encode())
                 + data + b"\nendstream")

    def write(self, path, root=1):
        out = bytearray(b"%PDF-1.7\n%\xe2\xe3\xcf\xd3\n")
        size = max(self.objects) + 1
        offsets = [None] * size
        for number in sorted(self.objects):
            offsets[number] = len(out)
            out += b"%d 0 obj\n" % number + self.objects[number] + b"\nendobj\n"
        xref = len(out)
        out += b"xref\n0 %d\n" % size
        for offset in offsets:
            out += b"%010d 00000 n \n" % offset if offset is not None else b"0000000000 65535 f \n"
        out += b"trailer\n<< /Size %d /Root %d 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (size, root, xref)
        with open(path, "wb") as f:
            f.write(out)


def text_font(w, number):
    w.add(number, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>")


def text_pages(path, contents, compress=True):
    # One page a content stream, all in Helvetica, under one page node.
    w = Writer()
    text_font(w, 3)
    kids = []
    number = 4
    for content in contents:
        w.stream(number + 1, content, compress=compress)
        w.add(number, "<< /Type /Page /Parent 2 0 R /Contents %d 0 R >>" % (number + 1))
        kids.append("%d 0 R" % number)
        number += 2
    w.add(2, "<< /Type /Pages /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 R >> >> "
             "/Count %d /Kids [%s] >>" % (len(kids), " ".join(kids)))
    w.add(1, "<< /Type /Catalog /Pages 2 0 R >>")
    w.write(path)


def pages200k(path, count=200000):
    text_pages(path, (b"BT /F1 12 Tf 72 720 Td (Page %d of a long document) Tj ET" % n
                      for n in range(1, count + 1)), compress=False)


def text1k(path, count=1000, lines=45, words=12):
    # No word of the vocabulary holds "the" or "lighthouse" within it, so the counts are exact.
    vocabulary = ("harbour window quiet river morning paper garden silver winter island "
                  "stone market lantern village orchard meadow candle bridge letter mirror "
                  "copper valley forest pocket ladder basket anchor violin kettle pillow").split()
    seed = 12345

    def page(n):
        nonlocal seed
        content = bytearray(b"BT /F1 11 Tf 14 TL 60 740 Td ")
        for line in range(lines):
            row = []
            for k in range(words):
                seed = (seed * 1103515245 + 12345) % 2147483648
                index = line * words + k
                if index % 18 == 5:
                    row.append("the")
                elif n % 10 == 1 and index == 100:
                    row.append("lighthouse")
                else:
                    row.append(vocabulary[(seed >> 16) % len(vocabulary)])
            content += b"(%s) ' " % " ".join(row).encode()
        return bytes(content + b"ET")

    text_pages(path, (page(n) for n in range(1, count + 1)))


def annots65k(path, count=65000):
    # Objects 1-4 are plain; the annotations are objects 5 … and live in object stream 4.
    head = bytearray()
    body = bytearray()
    refs = []
    for i in range(count):
        number = 5 + i
        refs.append("%d 0 R" % number)
        head += b"%d %d " % (number, len(body))
        body += b"<< /Type /Annot /Subtype /Text /Rect [%d %d %d %d] /Contents (note %d) >>\n" % (
            i % 500, i % 700, i % 500 + 10, i % 700 + 10, i)
    objstm = zlib.compress(bytes(head) + bytes(body), 9)
    first = len(head)
    objects = [
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Count 1 /Kids [3 0 R] >>",
        ("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [%s] >>"
         % " ".join(refs)).encode(),
        b"<< /Type /ObjStm /N %d /First %d /Length %d /Filter /FlateDecode >>\nstream\n"
        % (count, first, len(objstm)) + objstm + b"\nendstream",
    ]
    out = bytearray(b"%PDF-1.7\n%\xe2\xe3\xcf\xd3\n")
    offsets = []
    for i, o in enumerate(objects):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % (i + 1) + o + b"\nendobj\n"
    size = 5 + count + 1
    xref_number = size - 1
    rows = bytearray(b"\x00\x00\x00\x00\x00\xff\xff")
    for off in offsets:
        rows += b"\x01" + off.to_bytes(4, "big") + b"\x00\x00"
    for i in range(count):
        rows += b"\x02" + (4).to_bytes(4, "big") + i.to_bytes(2, "big")
    xref_offset = len(out)
    rows += b"\x01" + xref_offset.to_bytes(4, "big") + b"\x00\x00"
    data = zlib.compress(bytes(rows), 9)
    out += (b"%d 0 obj\n<< /Type /XRef /Size %d /W [1 4 2] /Root 1 0 R /Length %d "
            b"/Filter /FlateDecode >>\nstream\n" % (xref_number, size, len(data)))
    out += data + b"\nendstream\nendobj\nstartxref\n%d\n%%%%EOF\n" % xref_offset
    with open(path, "wb") as f:
        f.write(out)


def write_object_streams(path, plain, packed, root, per_stream=100):
    """Writes `plain` objects ({number: bytes}) as they are and `packed` ones in object streams
    of `per_stream` objects, with a cross-reference stream."""
    numbers = sorted(packed)
    first_stream = max(list(plain) + numbers) + 1
    streams = []
    where = {}
    for s, start in enumerate(range(0, len(numbers), per_stream)):
        chunk = numbers[start:start + per_stream]
        head = bytearray()
        body = bytearray()
        for index, number in enumerate(chunk):
            where[number] = (first_stream + s, index)
            head += b"%d %d " % (number, len(body))
            body += packed[number] + b"\n"
        data = zlib.compress(bytes(head) + bytes(body), 9)
        streams.append(b"<< /Type /ObjStm /N %d /First %d /Length %d /Filter /FlateDecode >>\n"
                       b"stream\n" % (len(chunk), len(head), len(data)) + data + b"\nendstream")
    objects = dict(plain)
    for s, body in enumerate(streams):
        objects[first_stream + s] = body
    out = bytearray(b"%PDF-1.7\n%\xe2\xe3\xcf\xd3\n")
    offsets = {}
    for number in sorted(objects):
        offsets[number] = len(out)
        out += b"%d 0 obj\n" % number + objects[number] + b"\nendobj\n"
    xref_number = first_stream + len(streams)
    size = xref_number + 1
    xref_offset = len(out)
    offsets[xref_number] = xref_offset
    rows = bytearray()
    for number in range(size):
        if number in offsets:
            rows += b"\x01" + offsets[number].to_bytes(4, "big") + b"\x00\x00"
        elif number in where:
            stream, index = where[number]
            rows += b"\x02" + stream.to_bytes(4, "big") + index.to_bytes(2, "big")
        else:
            rows += b"\x00\x00\x00\x00\x00\xff\xff"
    data = zlib.compress(bytes(rows), 9)
    out += (b"%d 0 obj\n<< /Type /XRef /Size %d /W [1 4 2] /Root %d 0 R /Info %d 0 R /Length %d "
            b"/Filter /FlateDecode >>\nstream\n" % (xref_number, size, root, root + 1, len(data)))
    out += data + b"\nendstream\nendobj\nstartxref\n%d\n%%%%EOF\n" % xref_offset
    with open(path, "wb") as f:
        f.write(out)


def denselinks(path, count=32767, columns=128):
    # A grid of short words, each under a link with its own structure element, as printed web
    # pages come: 1 catalog, 2 info, 3 pages, 4 page, 5 font, 6 structure root, 7 document
    # element, 8 its kids, 9 parent tree, 10 content; links from 11, their elements after them.
    rows = (count + columns - 1) // columns
    width, height = 612.0, 792.0
    cell_w, cell_h = (width - 36) / columns, (height - 36) / rows
    size = cell_h * 0.8
    first_link = 11
    first_elem = first_link + count
    content = bytearray(b"BT /F1 %.2f Tf\n" % size)
    packed = {}
    elems = []
    nums = []
    for i in range(count):
        row, column = divmod(i, columns)
        x0 = 18 + column * cell_w
        y0 = height - 18 - (row + 1) * cell_h
        x1, y1 = x0 + cell_w, y0 + cell_h
        content += (b"/Link << /MCID %d >> BDC 1 0 0 1 %.2f %.2f Tm (w%d) Tj EMC\n"
                    % (i, x0, y0 + cell_h * 0.15, i % 100))
        link = first_link + i
        elem = first_elem + i
        packed[link] = (
            b"<< /Type /Annot /Subtype /Link /F 4 /Rect [%.2f %.2f %.2f %.2f] "
            b"/QuadPoints [%.2f %.2f %.2f %.2f %.2f %.2f %.2f %.2f] /BS << /W 0 >> "
            b"/A << /Type /Action /S /URI /URI (https://example.com/p%d) >> "
            b"/StructParent %d >>" % (x0, y0, x1, y1, x0, y1, x1, y1, x0, y0, x1, y0, i, i + 1))
        packed[elem] = (b"<< /Type /StructElem /S /Link /P 7 0 R /Pg 4 0 R "
                        b"/K [%d << /Type /OBJR /Obj %d 0 R >>] >>" % (i, link))
        elems.append(b"%d 0 R" % elem)
        nums.append(b"%d %d 0 R" % (i + 1, elem))
    content += b"ET"
    packed[1] = (b"<< /Type /Catalog /Pages 3 0 R /StructTreeRoot 6 0 R "
                 b"/MarkInfo << /Marked true >> /Lang (en) >>")
    packed[2] = b"<< /Producer (hostile generator) /Title (Dense links) >>"
    packed[3] = b"<< /Type /Pages /Count 1 /Kids [4 0 R] >>"
    packed[4] = (b"<< /Type /Page /Parent 3 0 R /MediaBox [0 0 612 792] /Contents 10 0 R "
                 b"/Resources << /Font << /F1 5 0 R >> >> /StructParents 0 /Tabs /S /Annots [%s] >>"
                 % b" ".join(b"%d 0 R" % (first_link + i) for i in range(count)))
    packed[5] = b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"
    packed[6] = b"<< /Type /StructTreeRoot /K 7 0 R /ParentTree 9 0 R /ParentTreeNextKey %d >>" % (
        count + 1)
    packed[7] = b"<< /Type /StructElem /S /Document /P 6 0 R /K 8 0 R >>"
    packed[8] = b"[" + b" ".join(elems) + b"]"
    packed[9] = (b"<< /Nums [0 [" + b" ".join(elems) + b"] " + b" ".join(nums) + b"] >>")
    data = zlib.compress(bytes(content), 9)
    plain = {10: b"<< /Length %d /Filter /FlateDecode >>\nstream\n" % len(data) + data
             + b"\nendstream"}
    write_object_streams(path, plain, packed, root=1)


def cycle(path):
    w = Writer()
    text_font(w, 7)
    w.add(1, "<< /Type /Catalog /Pages 2 0 R >>")
    w.add(2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 /MediaBox [0 0 612 792] "
             "/Resources << /Font << /F1 7 0 R >> >> >>")
    w.add(4, "<< /Type /Pages /Parent 2 0 R /Kids [5 0 R 2 0 R] /Count 2 >>")
    w.add(3, "<< /Type /Page /Parent 2 0 R /Contents 6 0 R >>")
    w.add(5, "<< /Type /Page /Parent 4 0 R /Contents 8 0 R >>")
    w.stream(6, b"BT /F1 24 Tf 72 700 Td (First page) Tj ET", compress=False)
    w.stream(8, b"BT /F1 24 Tf 72 700 Td (Second page) Tj ET", compress=False)
    w.write(path)


def image_pages(path, count, width, height, entries, row):
    w = Writer()
    kids = []
    number = 3
    raw = row * height
    for n in range(count):
        w.stream(number + 2, raw, "/Type /XObject /Subtype /Image /Width %d /Height %d %s"
                 % (width, height, entries))
        w.stream(number + 1, b"q 612 0 0 792 0 0 cm /Im0 Do Q", compress=False)
        w.add(number, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents %d 0 R "
                      "/Resources << /XObject << /Im0 %d 0 R >> >> >>" % (number + 1, number + 2))
        kids.append("%d 0 R" % number)
        number += 3
    w.add(2, "<< /Type /Pages /Count %d /Kids [%s] >>" % (count, " ".join(kids)))
    w.add(1, "<< /Type /Catalog /Pages 2 0 R >>")
    w.write(path)


def images30(path):
    image_pages(path, 30, 4000, 4000, "/ColorSpace /DeviceRGB /BitsPerComponent 8",
                bytes(4000 * 3))


def cmyk16(path):
    image_pages(path, 10, 8192, 8192, "/ColorSpace /DeviceCMYK /BitsPerComponent 16",
                bytes(8192 * 8))


def greyscans(path):
    row = bytes((x * 7 + x // 13) & 0xFF for x in range(5000))
    image_pages(path, 30, 5000, 7000, "/ColorSpace /DeviceGray /BitsPerComponent 8", row)


def fonts200(path, count=200):
    w = Writer()
    cmaps = []
    for i in range(count):
        # Each font's table differs, so that none is shared through the CMap cache.
        target = "".join("%04X" % (0x4E00 + i + k) for k in range(256))
        cmap = ("/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                "/CMapName /Big def\n1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n"
                "1 beginbfrange\n<0000> <FFFF> <%s>\nendbfrange\nendcmap\n"
                "CMapName currentdict /CMap defineresource pop\nend\nend\n" % target).encode()
        cmaps.append(cmap)
    fonts = []
    content = bytearray(b"BT 10 TL 36 760 Td ")
    number = 10
    for i in range(count):
        w.stream(number + 1, cmaps[i])
        w.add(number, "<< /Type /Font /Subtype /Type0 /BaseFont /Big%d /Encoding /Identity-H "
                      "/DescendantFonts [<< /Type /Font /Subtype /CIDFontType2 /BaseFont /Big%d "
                      "/CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> "
                      ">>] /ToUnicode %d 0 R >>" % (i, i, number + 1))
        fonts.append("/F%d %d 0 R" % (i, number))
        content += b"/F%d 8 Tf <0001> Tj T* " % i
        number += 2
    content += b"ET"
    w.stream(4, bytes(content), compress=False)
    w.add(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R "
             "/Resources << /Font << %s >> >> >>" % " ".join(fonts))
    w.add(2, "<< /Type /Pages /Count 1 /Kids [3 0 R] >>")
    w.add(1, "<< /Type /Catalog /Pages 2 0 R >>")
    w.write(path)


def fanout(path, levels=8, fan=10):
    w = Writer()
    # Form k draws form k+1 ten times; the last form fills a small rectangle.
    first = 10
    for level in range(levels):
        number = first + level
        if level == levels - 1:
            data = b"0 0 1 rg 0 0 5 5 re f"
            resources = ""
        else:
            data = b" ".join(b"q 1 0 0 1 %d 0 cm /X Do Q" % (i % 3) for i in range(fan))
            resources = "/Resources << /XObject << /X %d 0 R >> >>" % (number + 1)
        w.stream(number, data, "/Type /XObject /Subtype /Form /BBox [0 0 612 792] " + resources,
                 compress=False)
    w.stream(4, b"1 0 0 rg 0 0 612 792 re f q 0.5 0 0 0.5 100 100 cm /X Do Q", compress=False)
    w.add(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R "
             "/Resources << /XObject << /X %d 0 R >> >> >>" % first)
    w.add(2, "<< /Type /Pages /Count 1 /Kids [3 0 R] >>")
    w.add(1, "<< /Type /Catalog /Pages 2 0 R >>")
    w.write(path)


def widths20m(path, count=20000000):
    w = Writer()
    w.add(5, b"[" + b"500 " * count + b"]")
    w.add(4, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /FirstChar 0 /LastChar 255 "
             "/Widths 5 0 R >>")
    w.stream(6, b"BT /F1 24 Tf 72 700 Td (A font with twenty million widths) Tj ET",
             compress=False)
    w.add(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 6 0 R "
             "/Resources << /Font << /F1 4 0 R >> >> >>")
    w.add(2, "<< /Type /Pages /Count 1 /Kids [3 0 R] >>")
    w.add(1, "<< /Type /Catalog /Pages 2 0 R >>")
    w.write(path)


MAKERS = {
    "pages200k": pages200k,
    "text1k": text1k,
    "annots65k": annots65k,
    "denselinks": denselinks,
    "cycle": cycle,
    "images30": images30,
    "cmyk16": cmyk16,
    "greyscans": greyscans,
    "fonts200": fonts200,
    "fanout": fanout,
    "widths20m": widths20m,
}


def main():
    if len(sys.argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    directory = sys.argv[1]
    os.makedirs(directory, exist_ok=True)
    for name in sys.argv[2:] or MAKERS:
        MAKERS[name](os.path.join(directory, name + ".pdf"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
