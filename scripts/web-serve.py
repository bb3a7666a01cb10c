#!/usr/bin/env python3
"""Serves a folder on a loopback port (PORT, or any free one) and prints the page's URL first.

Usage: web-serve.py DIR PAGE [PORT]"""
import functools
import http.server
import sys

directory, page = sys.argv[1], sys.argv[2]
port = int(sys.argv[3]) if len(sys.argv) > 3 else 0


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, '.wasm': 'application/wasm'}

    def log_message(self, *args):
        pass


server = http.server.ThreadingHTTPServer(('127.0.0.1', port), functools.partial(Handler, directory=directory))
print('http://127.0.0.1:%d/%s' % (server.server_address[1], page), flush=True)
try:
    server.serve_forever()
except KeyboardInterrupt:
    pass
