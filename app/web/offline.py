#!/usr/bin/env python3
"""Makes the built page an installable app that plays offline: its icons (from the desktop icon),
a favicon, the web app manifest and the service worker that caches this build's files. The
worker's cache is named after a digest of those files, so each build has its own.

Usage: offline.py PAGE_DIR ICON_SVG SW_TEMPLATE RSVG_CONVERT
"""
import hashlib
import json
import os
import re
import struct
import subprocess
import sys

page_dir, icon_svg, template, rsvg = sys.argv[1:5]
NAME = 'Tile Match'
BACKGROUND = '#261b16'  # the page's own, behind the canvas
TABLE = '#2f8a4a'       # the icon's table, under a maskable icon's cut
# The page and what it loads; the full faces are cached when the page first asks for one.
PAGE_FILES = ['tilematch.html', 'tilematch.js', 'tilematch.wasm', 'tilematch.data', 'fonts/faces.txt']


def render(svg_text, size, out):
    subprocess.run([rsvg, '-w', str(size), '-h', str(size), '-o', os.path.join(page_dir, out)],
                   input=svg_text.encode(), check=True)


def maskable(svg_text):
    """The icon on a table that fills the square, its cards inside the circle every mask keeps."""
    start = re.search(r'<svg[^>]*>', svg_text)
    inner = svg_text[start.end():svg_text.rindex('</svg>')]
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="512" height="512" viewBox="-20 -20 168 168">'
            '<rect x="-20" y="-20" width="168" height="168" fill="%s"/>%s</svg>' % (TABLE, inner))


def favicon(png_name, ico_name):
    """An .ico holding one PNG, as every browser reads it."""
    with open(os.path.join(page_dir, png_name), 'rb') as f:
        png = f.read()
    os.remove(os.path.join(page_dir, png_name))
    header = struct.pack('<HHH', 0, 1, 1) + struct.pack('<BBBBHHII', 32, 32, 0, 0, 1, 32, len(png), 22)
    with open(os.path.join(page_dir, ico_name), 'wb') as f:
        f.write(header + png)


def main():
    with open(icon_svg, encoding='utf-8') as f:
        svg = f.read()
    render(svg, 192, 'icon-192.png')
    render(svg, 512, 'icon-512.png')
    render(maskable(svg), 512, 'icon-maskable-512.png')
    render(svg, 32, 'favicon-32.png')
    favicon('favicon-32.png', 'favicon.ico')
    manifest = {
        'id': './tilematch.html',
        'name': NAME,
        'short_name': NAME,
        'start_url': './tilematch.html',
        'scope': './',
        'display': 'standalone',
        'orientation': 'portrait',
        'theme_color': BACKGROUND,
        'background_color': BACKGROUND,
        'icons': [
            {'src': 'icon-192.png', 'sizes': '192x192', 'type': 'image/png', 'purpose': 'any'},
            {'src': 'icon-512.png', 'sizes': '512x512', 'type': 'image/png', 'purpose': 'any'},
            {'src': 'icon-maskable-512.png', 'sizes': '512x512', 'type': 'image/png', 'purpose': 'maskable'},
        ],
    }
    with open(os.path.join(page_dir, 'manifest.webmanifest'), 'w', encoding='utf-8') as f:
        json.dump(manifest, f, indent=1)
    files = [f for f in PAGE_FILES if os.path.exists(os.path.join(page_dir, f))]
    files += ['manifest.webmanifest', 'icon-192.png', 'icon-512.png', 'icon-maskable-512.png', 'favicon.ico']
    digest = hashlib.sha256()
    for name in files:
        digest.update(name.encode() + b'\0')
        with open(os.path.join(page_dir, name), 'rb') as f:
            digest.update(f.read())
    with open(template, encoding='utf-8') as f:
        worker = f.read()
    worker = worker.replace('{{{ BUILD }}}', digest.hexdigest()[:16]).replace('{{{ FILES }}}', json.dumps(files))
    with open(os.path.join(page_dir, 'sw.js'), 'w', encoding='utf-8') as f:
        f.write(worker)


if __name__ == '__main__':
    main()
