#!/usr/bin/python3
"""Gathers the browser game's site from the build's outputs, ready for any static host.

  make_site.py --stage DIR --web DIR --assets DIR --font TTF --out DIR

- The font is cut to the characters the game writes: printable ASCII (what the code
  writes: scores, level numbers, messages) and every character of every text in the
  scenes. The build fails, naming the scene and the text, when the font cannot draw one.
- Every file but the page, the service worker and the robots file gets a name with a
  hash of its content, so a host may keep it for a year; the page names them.
- The clip descriptions of assets/audio travel as one JSON file; the page's audio worker
  renders them (no recorded sound goes over the wire).
- Beside every text and wasm file: its brotli (.br) and gzip (.gz) compression.
- Prints what a first visit fetches before the first frame, compressed, and fails when it
  is over the budget.
"""
import argparse
import glob
import gzip
import hashlib
import json
import os
import shutil
import subprocess
import sys

import brotli
from fontTools import subset as font_subset
from fontTools.ttLib import TTFont

FIRST_FRAME_BUDGET = 350 * 1024
COMPRESSED = ('.html', '.js', '.json', '.wasm', '.data', '.webmanifest', '.txt', '.css', '.svg')


def fail(message):
    print(f'make_site: {message}', file=sys.stderr)
    sys.exit(1)


def content_hash(data):
    return hashlib.sha256(data).hexdigest()[:12]


def scene_texts(assets):
    """(file, text) for every text of every scene."""
    found = []

    def walk(value, key, origin):
        if isinstance(value, dict):
            for k, v in value.items():
                walk(v, k, origin)
        elif isinstance(value, list):
            for v in value:
                walk(v, key, origin)
        elif isinstance(value, str) and key == 'text':
            found.append((origin, value))

    for path in sorted(glob.glob(os.path.join(assets, 'scenes', '*.json'))):
        try:
            with open(path, encoding='utf-8') as f:
                walk(json.load(f), None, path)
        except (OSError, ValueError) as e:
            fail(f'cannot read {path}: {e}')
    return found


def cut_font(ttf, assets):
    """The font cut to the game's characters, as WOFF2 bytes."""
    texts = scene_texts(assets)
    wanted = {chr(c) for c in range(0x20, 0x7f)}
    for _, text in texts:
        wanted.update(ch for ch in text if ch not in '\n\r\t')
    options = font_subset.Options()
    options.flavor = 'woff2'
    options.layout_features = ['kern', 'liga']
    options.name_IDs = [1, 2]
    options.hinting = False
    options.notdef_outline = True
    try:
        font = TTFont(ttf)
    except OSError as e:
        fail(f'cannot read the font {ttf}: {e}')
    cutter = font_subset.Subsetter(options)
    cutter.populate(unicodes=[ord(ch) for ch in wanted])
    cutter.subset(font)
    # The check: every character of the content is in the cut font.
    covered = set(font.getBestCmap().keys())
    missing = []
    for origin, text in texts:
        lacking = sorted({ch for ch in text if ch not in '\n\r\t' and ord(ch) not in covered})
        if lacking:
            missing.append(f'{origin}: the text {text!r} uses {", ".join(repr(c) for c in lacking)}')
    if missing:
        fail(f'the font {ttf} has no glyph for\n  ' + '\n  '.join(missing))
    from io import BytesIO
    out = BytesIO()
    font_subset.save_font(font, out, options)
    return out.getvalue()


def minify(source, node):
    """The page's JavaScript minified with Debian's terser (a library in /usr/share/nodejs)."""
    script = ("const t=require('terser');let s='';process.stdin.on('data',d=>s+=d).on('end',()=>"
              "t.minify(s,{ecma:2017,compress:{passes:2}}).then(r=>process.stdout.write(r.code),"
              "e=>{console.error(String(e));process.exit(1)}))")
    env = dict(os.environ, NODE_PATH=os.environ.get('NODE_PATH', '/usr/share/nodejs'))
    done = subprocess.run([node, '-e', script], input=source, capture_output=True, env=env)
    if done.returncode != 0:
        fail('terser could not minify the page script: ' + done.stderr.decode(errors='replace'))
    return done.stdout


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--stage', required=True)
    parser.add_argument('--web', required=True)
    parser.add_argument('--assets', required=True)
    parser.add_argument('--font', required=True)
    parser.add_argument('--out', required=True)
    parser.add_argument('--node', default='node')
    args = parser.parse_args()

    out = args.out
    if os.path.isdir(out):
        shutil.rmtree(out)
    os.makedirs(out)
    names = {}  # logical name -> site path

    def put(logical, data, named=True):
        base, ext = os.path.splitext(logical)
        path = f'{base}.{content_hash(data)}{ext}' if named else logical
        full = os.path.join(out, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, 'wb') as f:
            f.write(data)
        names[logical] = path
        return path

    def read(path):
        try:
            with open(path, 'rb') as f:
                return f.read()
        except OSError as e:
            fail(f'cannot read {path}: {e}')

    web, stage = args.web, args.stage
    for name in ('quillfen-core.wasm', 'quillfen-core.data', 'quillfen-core.js',
                 'quillfen-synth.wasm', 'quillfen-synth.js'):
        put(name, read(os.path.join(stage, name)))
    put('fonts/quillfen-sans.woff2', cut_font(args.font, args.assets))
    clips = {}
    for path in sorted(glob.glob(os.path.join(args.assets, 'audio', '*.json'))):
        try:
            clips[os.path.splitext(os.path.basename(path))[0]] = json.loads(read(path))
        except ValueError as e:
            fail(f'{path} is not valid JSON: {e}')
    put('audio/clips.json', json.dumps(clips, separators=(',', ':')).encode())
    for icon in ('icon-32.png', 'icon-192.png', 'icon-512.png', 'icon-maskable-512.png'):
        put('icons/' + icon, read(os.path.join(stage, 'icons', icon)))
    put('audio-worker.js', minify(read(os.path.join(web, 'audio-worker.js')), args.node))
    put('quillfen.js', minify(read(os.path.join(web, 'quillfen.js')), args.node))

    with open(os.path.join(web, 'manifest.json'), encoding='utf-8') as f:
        manifest = json.load(f)
    for icon in manifest.get('icons', []):
        icon['src'] = names[icon['src']]
    put('manifest.webmanifest', json.dumps(manifest, indent=1).encode())

    # What the page and its worker fetch, by their names in the source.
    files = {k: names[k] for k in ('quillfen-core.wasm', 'quillfen-core.data', 'quillfen-core.js',
                                   'quillfen-synth.js', 'quillfen-synth.wasm', 'audio/clips.json',
                                   'audio-worker.js', 'fonts/quillfen-sans.woff2',
                                   'icons/icon-32.png')}
    sizes = {k: os.path.getsize(os.path.join(out, v)) for k, v in files.items()}
    page = read(os.path.join(web, 'index.html')).decode()
    for logical, path in names.items():
        page = page.replace('{{' + logical + '}}', path)
    page = page.replace('{{files}}', json.dumps({'names': files, 'sizes': sizes}))
    if '{{' in page:
        fail('index.html names a file the site does not have: ' + page[page.index('{{'):][:60])
    put('index.html', page.encode(), named=False)

    # The service worker caches this version of the whole site; its name never changes, so
    # the browser finds a new version by comparing it byte for byte.
    everything = ['./'] + sorted(v for k, v in names.items() if k != 'index.html')
    version = content_hash(''.join(everything).encode() + page.encode())
    worker = read(os.path.join(web, 'sw.js')).decode()
    worker = worker.replace('{{version}}', version).replace('{{files}}', json.dumps(everything))
    put('sw.js', worker.encode(), named=False)
    put('robots.txt', b'User-agent: *\nAllow: /\n', named=False)

    for folder, _, entries in os.walk(out):
        for entry in entries:
            if not entry.endswith(COMPRESSED):
                continue
            path = os.path.join(folder, entry)
            data = read(path)
            with open(path + '.br', 'wb') as f:
                f.write(brotli.compress(data, quality=11))
            with open(path + '.gz', 'wb') as f:
                f.write(gzip.compress(data, compresslevel=9, mtime=0))

    def wire(logical):
        path = os.path.join(out, names[logical])
        return os.path.getsize(path + '.br') if os.path.exists(path + '.br') else os.path.getsize(path)

    first = ['index.html', 'quillfen-core.js', 'quillfen.js', 'quillfen-core.wasm',
             'quillfen-core.data', 'fonts/quillfen-sans.woff2']
    first_bytes = sum(wire(k) for k in first)
    audio_bytes = sum(wire(k) for k in ('audio-worker.js', 'quillfen-synth.js', 'quillfen-synth.wasm',
                                        'audio/clips.json'))
    summary = (f'version {version}; before the first frame {first_bytes // 1024} KB brotli '
               f'(budget {FIRST_FRAME_BUDGET // 1024} KB), the sound {audio_bytes // 1024} KB')
    print(f'make_site: {out}/ {summary}')
    with open(os.path.join(os.path.dirname(os.path.abspath(out)), 'site-summary.txt'), 'w') as f:
        f.write(summary + '\n')
    if first_bytes > FIRST_FRAME_BUDGET:
        fail(f'the first frame needs {first_bytes // 1024} KB, over the budget of '
             f'{FIRST_FRAME_BUDGET // 1024} KB')


if __name__ == '__main__':
    main()
