#!/usr/bin/env python3
"""Lays out the page's packaged files: the game's assets, with every font cut down to the glyphs
the game's own texts and pictures use (language files, tile sets, the sample feeds, the texts in
the code). Only the Latin face (which draws Cyrillic and Greek too) is packed: the subsets of the
other scripts' faces and of the emoji stay on the host under fonts/part/ beside the page, fetched
when a text or a picture first needs them, and the full faces under fonts/, for feed texts the
subsets cannot draw. The sounds are packed as Ogg Vorbis under their WAV's name with ".ogg"
(the mixer reads the ".ogg" beside a missing WAV), a sixteenth of the size.

Usage: stage_assets.py SOURCE_DIR STAGE_DIR FULL_FONTS_DIR OGGENC
"""
import os
import shutil
import subprocess
import sys

from fontTools import subset
from fontTools.ttLib import TTCollection, TTFont

source, stage, full_dir = (os.path.abspath(a) for a in sys.argv[1:4])
oggenc = sys.argv[4]
# Vorbis quality 4 (of -1..10): the effects and the music sound as their WAV to the ear.
OGG_QUALITY = '4'
assets = os.path.join(source, 'assets')

# Not for the page: the desktop's entry and icon, and the sample server's own files.
SKIP = {'desktop', 'fonts', os.path.join('crosspromo', 'server'), os.path.join('crosspromo', 'server-art'), 'README.md'}

# The system faces the painter reaches by absolute path: the emoji. The default text face
# (/usr/share/fonts/truetype/noto/NotoSans-*.ttf) is the game's own NotoSans, linked there by the
# page's script instead of being packed twice.
SYSTEM_FONTS = {
    'truetype/noto/NotoColorEmoji.ttf': '/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf',
}
# The faces the game's texts use (resources "fonts/NAME"), from Debian's font packages.
GAME_FONTS = ['NotoSans-Regular.ttf', 'NotoSans-Bold.ttf', 'NotoSansArabic-Regular.ttf', 'NotoSansArabic-Bold.ttf',
              'NotoSansHebrew-Regular.ttf', 'NotoSansHebrew-Bold.ttf', 'NotoSansThai-Regular.ttf',
              'NotoSansThai-Bold.ttf', 'NotoSansCJK-Regular.ttc', 'NotoSansCJK-Bold.ttc']
# Packed: what the default language and the other Latin, Cyrillic and Greek languages draw with.
PACKED_FONTS = {'NotoSans-Regular.ttf', 'NotoSans-Bold.ttf'}
# Subsets fetched on demand, beside the page under fonts/PART/.
PART = 'part'


def system_font(name):
    for folder in ('/usr/share/fonts/truetype/noto', '/usr/share/fonts/opentype/noto'):
        path = os.path.join(folder, name)
        if os.path.exists(path):
            return path
    raise SystemExit('stage_assets: no font ' + name + ' in the system (fonts-noto-core, fonts-noto-cjk)')


# The languages whose file feeds each face of the CJK collections (faces 0, 1, 2).
CJK_FACES = ['Japanese', 'Korean', 'Chinese']


def read_text(path):
    with open(path, encoding='utf-8', errors='ignore') as f:
        return f.read()


def chars_of(paths):
    out = set()
    for p in paths:
        out.update(read_text(p))
    return out


def files_under(root, suffixes):
    for dirpath, _, names in os.walk(root):
        for n in names:
            if n.endswith(suffixes):
                yield os.path.join(dirpath, n)


# Everything the game may write on screen: ASCII and Latin-1 for numbers and names, then the texts.
base = {chr(c) for c in range(0x20, 0x7f)} | {chr(c) for c in range(0xa0, 0x180)}
base |= set('\u2026\u2013\u2014\u2018\u2019\u201c\u201d\u2022\u00d7\u2190\u2192\u2191\u2193\u25b6\u25c0\u2605\u2606')
languages = os.path.join(assets, 'Localisation')
texts = base | chars_of(files_under(languages, ('.xml',)))
texts |= chars_of(files_under(os.path.join(assets, 'crosspromo'), ('.xml',)))
texts |= chars_of(files_under(os.path.join(source, 'src'), ('.cpp', '.hpp')))
pictures = chars_of(files_under(os.path.join(assets, 'tiles'), ('.txt',))) | texts
# Emoji sequences keep their joiners and variation selectors.
pictures |= {'\u200d', '\ufe0f', '\ufe0e'}


def options():
    o = subset.Options()
    o.layout_features = ['*']  # Arabic joining, ligatures and marks stay shaped
    o.name_IDs = ['*']
    o.notdef_outline = True
    o.glyph_names = False
    o.hinting = False
    o.drop_tables += ['DSIG']
    return o


def cut(font, chars):
    s = subset.Subsetter(options())
    s.populate(unicodes=[ord(c) for c in chars])
    s.subset(font)
    return font


def subset_file(src, dst, chars):
    os.makedirs(os.path.dirname(dst), exist_ok=True)
    if src.endswith('.ttc'):
        collection = TTCollection(src)
        faces = []
        for i, font in enumerate(collection.fonts):
            lang = CJK_FACES[i] if i < len(CJK_FACES) else None
            own = chars_of([os.path.join(languages, lang + '.xml')]) if lang else set()
            faces.append(cut(font, base | own))
        out = TTCollection()
        out.fonts = faces
        out.save(dst)
    else:
        cut(TTFont(src), chars).save(dst)


def code_ranges(font_files):
    """The characters the faces draw, as hex ranges ("20-7e,a0-17f")."""
    codes = set()
    for path in font_files:
        fonts = TTCollection(path).fonts if path.endswith('.ttc') else [TTFont(path)]
        for font in fonts:
            codes.update(font.getBestCmap().keys())
    out, start, last = [], None, None
    for c in sorted(codes):
        if start is not None and c == last + 1:
            last = c
            continue
        if start is not None:
            out.append('%x' % start if start == last else '%x-%x' % (start, last))
        start = last = c
    if start is not None:
        out.append('%x' % start if start == last else '%x-%x' % (start, last))
    return ','.join(out)


def weight_of(name):
    return 'bold' if '-Bold.' in name else 'regular'


def full_faces(parts):
    """The full faces beside the page, and faces.txt naming each of them and of the on-demand
    subsets `parts` ((file, name, weight, path), file already under fonts/) smallest first: its
    file under fonts/, its weight, the path in the page's files it takes, and what it draws."""
    os.makedirs(full_dir, exist_ok=True)
    faces = [(system_font(n), n, weight_of(n), '/assets/fonts/' + n) for n in GAME_FONTS]
    for rel, src in SYSTEM_FONTS.items():
        faces.append((src, os.path.basename(src), '-', '/usr/share/fonts/' + rel))
    for src, name, weight, path in faces:
        dst = os.path.join(full_dir, name)
        if not os.path.exists(dst) or os.path.getsize(dst) != os.path.getsize(src) or \
                os.path.getmtime(dst) < os.path.getmtime(src):
            shutil.copy2(src, dst)
    listed = [(os.path.join(full_dir, name), name, weight, path) for _, name, weight, path in faces] + parts
    listed.sort(key=lambda f: os.path.getsize(f[0]))
    lines = ['# file weight path characters: the faces a text or picture may fetch when its packed fonts lack a'
             ' letter, each put at its path in place of what was there']
    for src, name, weight, path in listed:
        lines.append(' '.join((name, weight, path, code_ranges([src]))))
    with open(os.path.join(full_dir, 'faces.txt'), 'w') as f:
        f.write('\n'.join(lines) + '\n')


def main():
    if os.path.exists(stage):
        shutil.rmtree(stage)
    out_assets = os.path.join(stage, 'assets')
    for dirpath, dirs, names in os.walk(assets):
        rel = os.path.relpath(dirpath, assets)
        dirs[:] = [d for d in dirs if os.path.normpath(os.path.join(rel, d)) not in SKIP]
        for n in names:
            if os.path.normpath(os.path.join(rel, n)) in SKIP:
                continue
            dst = os.path.join(out_assets, rel, n)
            os.makedirs(os.path.dirname(dst), exist_ok=True)
            if n.endswith('.wav'):
                subprocess.run([oggenc, '-Q', '-q', OGG_QUALITY, '-o', dst[:-len('.wav')] + '.ogg',
                                os.path.join(dirpath, n)], check=True)
            else:
                shutil.copyfile(os.path.join(dirpath, n), dst)
    parts = []
    part_dir = os.path.join(full_dir, PART)
    if os.path.exists(part_dir):
        shutil.rmtree(part_dir)
    for n in GAME_FONTS:
        if n in PACKED_FONTS:
            subset_file(system_font(n), os.path.join(out_assets, 'fonts', n), texts)
        else:
            subset_file(system_font(n), os.path.join(part_dir, n), texts)
            parts.append((os.path.join(part_dir, n), PART + '/' + n, weight_of(n), '/assets/fonts/' + n))
    for rel, src in SYSTEM_FONTS.items():
        name = os.path.basename(src)
        subset_file(src, os.path.join(part_dir, name), pictures if 'Emoji' in rel else texts)
        parts.append((os.path.join(part_dir, name), PART + '/' + name, '-', '/usr/share/fonts/' + rel))
    full_faces(parts)
    open(os.path.join(stage, '.staged'), 'w').close()


main()
