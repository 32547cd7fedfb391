#!/bin/sh
# Writes a 352-page text-heavy book for measuring the analysis's memory and time by hand:
# the two PDF manuals Debian ships (libtasn1-doc, shared-mime-info) repeated.
#   bench/make_book.sh [OUT]     (default /tmp/book352.pdf)
set -eu
out=${1:-/tmp/book352.pdf}
a=/usr/share/doc/libtasn1-doc/libtasn1.pdf       # 36 pages
b=/usr/share/doc/shared-mime-info/shared-mime-info-spec.pdf  # 17 pages
for f in "$a" "$b"; do
    [ -r "$f" ] || { echo "missing $f" >&2; exit 1; }
done
# 7 x 36 + 5 x 17 + 15 = 352 pages
qpdf --empty --pages "$a" "$b" "$a" "$b" "$a" "$b" "$a" "$b" "$a" "$b" "$a" "$a" \
    "$b" 1-15 -- "$out"
echo "$out: $(qpdf --show-npages "$out") pages"
