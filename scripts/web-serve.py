#!/usr/bin/env python3
"""Serves a folder on a loopback port (PORT, or any free one) and prints the page's URL first.
A file with a FILE.br or FILE.gz beside it is sent compressed to a browser that accepts it.

Usage: web-serve.py DIR PAGE [PORT]"""
import email.utils
import functools
import http.server
import os
import sys

# Brotli first: it is the smaller of the two for every file of the page.
ENCODINGS = (('br', '.br'), ('gzip', '.gz'))


def accepted(header):
    """The content codings an Accept-Encoding header allows (q above 0), with "*" for any other."""
    out = set()
    for part in (header or '').split(','):
        name, _, params = part.strip().partition(';')
        q = 1.0
        for p in params.split(';'):
            key, _, value = p.strip().partition('=')
            if key.strip().lower() == 'q':
                try:
                    q = float(value)
                except ValueError:
                    q = 0.0
        if name.strip() and q > 0:
            out.add(name.strip().lower())
    return out


def compressed_variant(path, accept_header):
    """(coding, file) of the compressed copy of `path` to send for that Accept-Encoding, or None."""
    allowed = accepted(accept_header)
    for coding, suffix in ENCODINGS:
        if (coding in allowed or '*' in allowed) and os.path.isfile(path + suffix):
            return coding, path + suffix
    return None


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, '.wasm': 'application/wasm'}

    def send_head(self):
        path = self.translate_path(self.path)
        if not os.path.isfile(path) or not any(os.path.isfile(path + s) for _, s in ENCODINGS):
            return super().send_head()
        variant = compressed_variant(path, self.headers.get('Accept-Encoding'))
        coding, file = variant if variant else (None, path)
        try:
            f = open(file, 'rb')
        except OSError:
            self.send_error(404, 'File not found')
            return None
        st = os.fstat(f.fileno())
        self.send_response(200)
        self.send_header('Content-Type', self.guess_type(path))
        if coding:
            self.send_header('Content-Encoding', coding)
        # Caches keep one copy for each coding asked for.
        self.send_header('Vary', 'Accept-Encoding')
        self.send_header('Content-Length', str(st.st_size))
        self.send_header('Last-Modified', email.utils.formatdate(st.st_mtime, usegmt=True))
        self.end_headers()
        return f

    def log_message(self, *args):
        pass


def main():
    directory, page = sys.argv[1], sys.argv[2]
    port = int(sys.argv[3]) if len(sys.argv) > 3 else 0
    server = http.server.ThreadingHTTPServer(('127.0.0.1', port), functools.partial(Handler, directory=directory))
    print('http://127.0.0.1:%d/%s' % (server.server_address[1], page), flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == '__main__':
    main()
