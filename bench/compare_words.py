#!/usr/bin/env python3
"""Word-level agreement of the analysis' page text with pdftotext's, page by page.

    compare_words.py ANALYSIS_BENCH PDF... [--show N] [--raw]

For each PDF prints the words of both texts, the words they share (per page, as multisets) and
precision, recall and F1 of ours against the reference; --show N lists the N words most often
found on one side only; --raw takes pdftotext's text in content-stream order (-raw) instead of
its reading order.
"""
import collections
import subprocess
import sys


def ours(bench, pdf):
    out = subprocess.run([bench, pdf, "--dump-text", "--threads", "1"], capture_output=True,
                         text=True, errors="replace").stdout
    pages = {}
    current = None
    for line in out.splitlines():
        if line.startswith("=== page "):
            current = int(line.split()[2])
            pages[current] = []
        elif line.startswith("pages=") and line.count("=") >= 3:
            current = None
        elif current is not None:
            pages[current].extend(line.split())
    return pages


def reference(pdf, raw):
    out = subprocess.run(["pdftotext", "-enc", "UTF-8"] + (["-raw"] if raw else []) + [pdf, "-"], capture_output=True,
                         text=True, errors="replace").stdout
    return {n + 1: page.split() for n, page in enumerate(out.split("\f")) if n == 0 or page.strip()}


def main():
    args = sys.argv[1:]
    show = 0
    if "--show" in args:
        i = args.index("--show")
        show = int(args[i + 1])
        del args[i:i + 2]
    raw = "--raw" in args
    if raw:
        args.remove("--raw")
    bench, pdfs = args[0], args[1:]
    print(f"{'file':40} {'ours':>7} {'ref':>7} {'shared':>7} {'prec':>6} {'recall':>6} {'F1':>6}")
    for pdf in pdfs:
        a, b = ours(bench, pdf), reference(pdf, raw)
        total_a = total_b = shared = 0
        only_a, only_b = collections.Counter(), collections.Counter()
        for page in set(a) | set(b):
            ca, cb = collections.Counter(a.get(page, [])), collections.Counter(b.get(page, []))
            total_a += sum(ca.values())
            total_b += sum(cb.values())
            shared += sum((ca & cb).values())
            only_a += ca - cb
            only_b += cb - ca
        prec = shared / total_a if total_a else 1.0
        rec = shared / total_b if total_b else 1.0
        f1 = 2 * prec * rec / (prec + rec) if prec + rec else 0.0
        name = pdf.rsplit("/", 1)[-1]
        print(f"{name:40} {total_a:7} {total_b:7} {shared:7} {prec:6.3f} {rec:6.3f} {f1:6.3f}")
        if show:
            print("   ours only:", only_a.most_common(show))
            print("   ref only: ", only_b.most_common(show))


if __name__ == "__main__":
    main()
