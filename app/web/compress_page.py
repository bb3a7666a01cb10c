#!/usr/bin/env python3
"""Writes FILE.br and FILE.gz beside each file of the page in PAGE_DIR (its own files there, and
everything under its fonts/), for a host to send to browsers that accept them. A copy newer than
its file is kept; a copy no smaller than the file is not written (the host sends the file itself).

Usage: compress_page.py PAGE_DIR"""
import gzip
import multiprocessing
import os
import sys

import brotli

SUFFIXES = ('.br', '.gz')
# The page's own files beside it (the build folder holds others); PNG pictures are packed already.
PAGE_KINDS = ('.html', '.js', '.wasm', '.data', '.webmanifest', '.json', '.txt', '.svg', '.ico', '.css')


def brotli_bytes(data):
    return brotli.compress(data, quality=11, lgwin=24)


def gzip_bytes(data):
    return gzip.compress(data, compresslevel=9, mtime=0)


def files_of(page):
    for n in sorted(os.listdir(page)):
        if n.endswith(PAGE_KINDS) and os.path.isfile(os.path.join(page, n)):
            yield os.path.join(page, n)
    for dirpath, _, names in os.walk(os.path.join(page, 'fonts')):
        for n in sorted(names):
            yield os.path.join(dirpath, n)


def fresh(copy, source):
    return os.path.exists(copy) and os.path.getmtime(copy) >= os.path.getmtime(source)


def compress(path):
    data = None
    for suffix, pack in (('.br', brotli_bytes), ('.gz', gzip_bytes)):
        copy = path + suffix
        if fresh(copy, path):
            continue
        if data is None:
            with open(path, 'rb') as f:
                data = f.read()
        packed = pack(data)
        if len(packed) >= len(data):
            if os.path.exists(copy):
                os.remove(copy)
            continue
        with open(copy + '.part', 'wb') as f:
            f.write(packed)
        os.replace(copy + '.part', copy)


def main():
    paths = [p for p in files_of(sys.argv[1]) if not p.endswith(SUFFIXES + ('.part',))]
    # The full faces take a minute each at brotli's best: a few at a time, largest first.
    paths.sort(key=os.path.getsize, reverse=True)
    with multiprocessing.Pool(min(4, os.cpu_count() or 1)) as pool:
        pool.map(compress, paths, chunksize=1)


if __name__ == '__main__':
    main()
