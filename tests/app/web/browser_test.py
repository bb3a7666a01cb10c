#!/usr/bin/env python3
"""The page in a phone-sized headless Chromium, played by touch: the consent by a tap, home, the
level select, level 1 won with the hint, then the progress and the consent still there after a
reload and after the browser is closed and started again on the same profile. On the way: the
settings dialog (opened by a long press) and the more-games panel (its feeds from the sample
promo server on loopback, another origin), each closed by the browser's Back; a feed title the
font subsets cannot draw, drawn once its full face arrives; the phone turned to landscape and
back; the level select's page turned by a swipe; the address's level= and language= options; and
last, a level in progress back as it was after its page is reloaded. The controls of the settings
and quit dialogs, the more-games panel and the tip page are measured as a finger meets them: each
at least 44 CSS px each way and 8 px from the next. Measured and checked too: the page's files
served compressed as each request accepts, the bytes fetched by the first frame, the longest
main-thread tasks from home to a level's start (a long-task observer), and a player in Japanese
whose face, not packed, is awaited without a box. The page as an app: sound after a touch (the
browser runs without leave to play sound unasked), the frames a still screen asks for, a hidden
page silent and paused, a second tab waiting and writing nothing, quit leaving a live page, and
an installable page whose reload plays with the host gone.

Chromium is driven over the DevTools protocol on a pipe (no port); the page is served from a
loopback port by the page's own server (scripts/web-serve.py). Every wait is on the game's state, with a deadline that fails the test.

Before the game, the browser build's number-text cases run in a page of their own and must
write, line for line, what the desktop build's write.

Usage: browser_test.py PAGE_DIR SHOTS_DIR PROMO_SERVER FEEDS_DIR [DESKTOP_CASES PAGE_CASES_JS]
"""
import functools
import gzip
import http.client
import http.server
import importlib.util
import json
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import zlib

PAGE_DIR = os.path.abspath(sys.argv[1])
SHOTS = os.path.abspath(sys.argv[2]) if len(sys.argv) > 2 else None
PROMO_SERVER = sys.argv[3] if len(sys.argv) > 3 else None
FEEDS = sys.argv[4] if len(sys.argv) > 4 else None
DESKTOP_CASES = sys.argv[5] if len(sys.argv) > 5 else None
PAGE_CASES_JS = os.path.abspath(sys.argv[6]) if len(sys.argv) > 6 else None
WIDTH, HEIGHT, SCALE = 390, 844, 2  # a phone in portrait
DEADLINE = 90.0  # seconds any one wait may take before the test fails
FINGER, FINGER_GAP = 44, 8  # CSS px: a control's least size each way, and its least distance from the next

# Run in every page before its own scripts: counts the animation frames the page asks for, the
# times it asks the browser to keep its storage, and (once installed by sound_probe) the audio
# buffers the game's output fills, and how many of them carry sound.
PROBE = '''(function () {
  var P = window.tmProbe = {frames: 0, persist: 0, buffers: 0, loud: 0};
  var raf = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = function (cb) { P.frames++; return raf(cb); };
  if (navigator.storage && navigator.storage.persist) {
    var persist = navigator.storage.persist.bind(navigator.storage);
    navigator.storage.persist = function () { P.persist++; return persist(); };
  }
})();'''


# What the page may take before its first frame, in English (bytes on the wire).
FIRST_FRAME_BYTES = 1_600_000
# The longest the main thread may be busy at once from the home screen to a level's start.
LONGEST_TASK_MS = 150


class Failure(Exception):
    pass


def web_serve():
    """The page's own server (scripts/web-serve.py), as a module."""
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', '..', 'scripts', 'web-serve.py')
    found = importlib.util.spec_from_file_location('web_serve', path)
    module = importlib.util.module_from_spec(found)
    found.loader.exec_module(module)
    return module


def serve(directory, held=None, held_cjk=None, port=0):
    """The page's folder on a loopback port, as scripts/web-serve.py serves it; while `held` is
    unset, the full faces under fonts/ (not their list, nor the scripts' subsets under
    fonts/part/) are answered only once it is set, and while `held_cjk` is, the CJK subsets."""
    class Held(web_serve().Handler):
        def do_GET(self):
            if held is not None and self.path.startswith('/fonts/') and not self.path.endswith('.txt') and \
                    not self.path.startswith('/fonts/part/'):
                held.wait(DEADLINE)
            if held_cjk is not None and self.path.startswith('/fonts/part/NotoSansCJK'):
                held_cjk.wait(DEADLINE)
            if NEXT_BUILD.is_set() and self.path.split('?')[0] == '/sw.js':
                return self.next_worker()
            super().do_GET()

        def next_worker(self):
            """The service worker as the next build's would be: the same files, another build."""
            with open(os.path.join(directory, 'sw.js'), 'rb') as f:
                body = f.read().replace(b"var BUILD = '", b"var BUILD = 'next-", 1)
            self.send_response(200)
            self.send_header('Content-Type', 'text/javascript')
            self.send_header('Content-Length', str(len(body)))
            self.end_headers()
            self.wfile.write(body)

    server = http.server.ThreadingHTTPServer(('127.0.0.1', port), functools.partial(Held, directory=directory))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


# Once set, the page's host answers as if a new build of the page had been put there.
NEXT_BUILD = threading.Event()


class PromoServer:
    """The sample feed server on a free loopback port; remembers what it was asked for."""

    def __init__(self, feeds):
        self.proc = subprocess.Popen([PROMO_SERVER, '--port', '0', '--dir', feeds], stdout=subprocess.PIPE,
                                     stderr=subprocess.DEVNULL, text=True)
        self.base = self.proc.stdout.readline().strip()
        if not self.base.startswith('http://127.0.0.1:'):
            raise Failure('the promo server did not start: %r' % self.base)
        self.requests = []
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.proc.stdout:
            self.requests.append(line.strip())

    def stop(self):
        self.proc.terminate()
        self.proc.wait()


def find_chromium():
    for name in ('chromium', 'chromium-browser', 'google-chrome'):
        path = shutil.which(name)
        if path:
            return path
    raise Failure('no chromium on PATH')


class Browser:
    """One Chromium with a DevTools pipe: fd 3 carries commands in, fd 4 answers and events out."""

    def __init__(self, profile):
        cmd_r, cmd_w = os.pipe()
        out_r, out_w = os.pipe()
        flags = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
                 '--disable-component-update', '--disable-sync', '--user-data-dir=' + profile,
                 '--remote-debugging-pipe', '--no-default-browser-check', '--mute-audio']
        if os.geteuid() == 0:
            flags.append('--no-sandbox')  # Chromium refuses to run as root with its sandbox

        def child_fds():
            os.dup2(cmd_r, 3)
            os.dup2(out_w, 4)

        self.log = tempfile.TemporaryFile()
        self.proc = subprocess.Popen([find_chromium()] + flags + ['about:blank'], stdin=subprocess.DEVNULL,
                                     stdout=self.log, stderr=self.log, preexec_fn=child_fds, close_fds=True,
                                     pass_fds=(3, 4))
        os.close(cmd_r)
        os.close(out_w)
        self.send_fd = cmd_w
        self.recv = os.fdopen(out_r, 'rb', buffering=0)
        self.buffer = b''
        self.next_id = 0
        self.events = []
        self.session = None
        self.console = []

    def _read_message(self):
        while b'\0' not in self.buffer:
            chunk = self.recv.read(65536)
            if not chunk:
                self.log.seek(0)
                raise Failure('the browser closed its DevTools pipe; its output:\n' +
                              self.log.read().decode(errors='replace')[-3000:])
            self.buffer += chunk
        raw, self.buffer = self.buffer.split(b'\0', 1)
        return json.loads(raw)

    def call(self, method, params=None, session=True):
        self.next_id += 1
        msg = {'id': self.next_id, 'method': method, 'params': params or {}}
        if session and self.session:
            msg['sessionId'] = self.session
        os.write(self.send_fd, json.dumps(msg).encode() + b'\0')
        while True:
            reply = self._read_message()
            if reply.get('id') == self.next_id:
                if 'error' in reply:
                    raise Failure(method + ': ' + json.dumps(reply['error']))
                return reply.get('result', {})
            self._event(reply)

    def _event(self, msg):
        if msg.get('method') == 'Runtime.consoleAPICalled':
            args = msg['params'].get('args', [])
            self.console.append(' '.join(str(a.get('value', a.get('description', ''))) for a in args))
        elif msg.get('method') == 'Runtime.exceptionThrown':
            self.console.append('exception: ' + json.dumps(msg['params'].get('exceptionDetails', {}))[:2000])

    def open_page(self):
        """A new tab, attached and set up as a phone; it becomes the tab commands go to."""
        target = self.call('Target.createTarget', {'url': 'about:blank'}, session=False)['targetId']
        self.target = target
        self.session = self.call('Target.attachToTarget', {'targetId': target, 'flatten': True},
                                 session=False)['sessionId']
        self.call('Runtime.enable')
        self.call('Page.enable')
        self.call('Emulation.setDeviceMetricsOverride',
                  {'width': WIDTH, 'height': HEIGHT, 'deviceScaleFactor': SCALE, 'mobile': True})
        self.call('Emulation.setTouchEmulationEnabled', {'enabled': True, 'maxTouchPoints': 5})
        self.call('Page.addScriptToEvaluateOnNewDocument', {'source': PROBE})

    def evaluate(self, expression):
        """The expression's value; None while the page is between documents (a reload)."""
        try:
            r = self.call('Runtime.evaluate', {'expression': expression, 'returnByValue': True})
        except Failure as e:
            if '-32000' in str(e):
                return None
            raise
        if 'exceptionDetails' in r:
            raise Failure('page script failed: ' + expression + ': ' + json.dumps(r['exceptionDetails'])[:500])
        return r.get('result', {}).get('value')

    def close(self):
        try:
            self.session = None
            self.call('Browser.close', session=False)
        except Failure:
            pass
        try:
            self.proc.wait(timeout=30)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
        os.close(self.send_fd)
        self.recv.close()


class Game:
    def __init__(self, browser):
        self.b = browser
        self.view = (WIDTH, HEIGHT)

    def state(self):
        return self.b.evaluate('window.tilematchState ? window.tilematchState() : null')

    def objects(self, name):
        """Active objects of that name lying on the screen, as rectangles in CSS pixels."""
        found = self.b.evaluate('window.tilematchObjects ? window.tilematchObjects(%s) : []' % json.dumps(name)) or []
        w, h = self.view
        return [r for r in found if r['x'] + r['w'] > 0 and r['x'] < w and r['y'] + r['h'] > 0 and r['y'] < h]

    def text_of(self, name):
        return [r.get('text') for r in self.objects(name)]

    def wait(self, what, probe):
        end = time.monotonic() + DEADLINE
        while time.monotonic() < end:
            value = probe()
            if value:
                return value
            time.sleep(0.05)
        raise Failure('waited %.0f s for %s; state %s; console:\n%s' % (
            DEADLINE, what, json.dumps(self.state())[:1500], '\n'.join(self.b.console[-30:])))

    def wait_for(self, name):
        return self.wait(name + ' on screen', lambda: self.objects(name))[0]

    def tap(self, rect, hold=0.0, during=None):
        """A finger on the middle of `rect`, lifted after `hold` seconds; `during` runs before the lift."""
        x, y = rect['x'] + rect['w'] / 2, rect['y'] + rect['h'] / 2
        self.b.call('Input.dispatchTouchEvent', {'type': 'touchStart', 'touchPoints': [{'x': x, 'y': y}]})
        if hold:
            time.sleep(hold)
        if during:
            during()
        self.b.call('Input.dispatchTouchEvent', {'type': 'touchEnd', 'touchPoints': []})

    def drag(self, start, end, steps=10):
        """A finger moved from `start` to `end` (CSS pixels) over about a sixth of a second."""
        touch = lambda kind, p: self.b.call('Input.dispatchTouchEvent', {'type': kind, 'touchPoints': [{'x': p[0], 'y': p[1]}]})
        touch('touchStart', start)
        for i in range(1, steps + 1):
            time.sleep(0.016)
            touch('touchMove', (start[0] + (end[0] - start[0]) * i / steps, start[1] + (end[1] - start[1]) * i / steps))
        self.b.call('Input.dispatchTouchEvent', {'type': 'touchEnd', 'touchPoints': []})

    def set_view(self, width, height):
        """The phone turned (or the window resized) to `width` x `height` CSS pixels."""
        landscape = width > height
        self.b.call('Emulation.setDeviceMetricsOverride',
                    {'width': width, 'height': height, 'deviceScaleFactor': SCALE, 'mobile': True,
                     'screenOrientation': {'type': 'landscapePrimary' if landscape else 'portraitPrimary',
                                           'angle': 90 if landscape else 0}})
        self.view = (width, height)

    def tap_until(self, name, what, probe, pick=lambda found: found[0], hold=0.0):
        """Taps the named object until `probe` holds: a screen still fading in takes no taps. With
        `hold`, each tap is a long press, and what it does must wait for the finger's lift."""
        end = time.monotonic() + DEADLINE
        while time.monotonic() < end:
            value = probe()
            if value:
                return value
            if self.dismiss():
                continue
            target = self.objects(name)
            if target:
                def not_yet():
                    if probe():
                        raise Failure('a long press on %s gave %s before the finger lifted' % (name, what))
                self.tap(pick(target), hold, not_yet if hold else None)
            settle = time.monotonic() + 2.0
            while time.monotonic() < settle:
                value = probe()
                if value:
                    return value
                time.sleep(0.05)
        raise Failure('tapped %s for %.0f s and saw no %s; state %s; console:\n%s' % (
            name, DEADLINE, what, json.dumps(self.state())[:1500], '\n'.join(self.b.console[-30:])))

    def shot(self, name):
        if not SHOTS:
            return
        with open(os.path.join(SHOTS, name + '.png'), 'wb') as f:
            f.write(self.pixels())

    def pixels(self, rect=None):
        """A PNG of the page, or of `rect` of it (the same pixels give the same bytes)."""
        import base64
        params = {'format': 'png'}
        if rect:
            params['clip'] = {'x': rect['x'], 'y': rect['y'], 'width': rect['w'], 'height': rect['h'], 'scale': 1}
        return base64.b64decode(self.b.call('Page.captureScreenshot', params)['data'])

    def steady_rect(self, name):
        """The rectangle of `name` once two looks 0.3 s apart agree (the screen is laid out)."""
        last = None
        end = time.monotonic() + DEADLINE
        while time.monotonic() < end:
            now = self.objects(name)
            if now and now == last:
                return now[0]
            last = now
            time.sleep(0.3)
        raise Failure('%s never held still' % name)

    def steady_pixels(self, rect):
        """The pixels of `rect` once two looks 0.3 s apart agree (a window fading in has settled)."""
        last = None
        end = time.monotonic() + DEADLINE
        while time.monotonic() < end:
            now = self.pixels(rect)
            if now == last:
                return now
            last = now
            time.sleep(0.3)
        raise Failure('the pixels of %r never held still' % rect)

    def faces(self):
        return self.b.evaluate('window.tilematchFaces ? window.tilematchFaces() : {}') or {}

    def dismiss(self):
        """Taps away what may come between screens: an ad, a tip page, the rate question."""
        for name in ('AdOverlayClose', 'TipClose', 'RateLater'):
            for r in self.objects(name):
                self.tap(r)
                return True
        return False

    def store(self):
        return self.b.evaluate('window.tilematchStore ? window.tilematchStore() : null')

    def dialogs(self):
        return (self.state() or {}).get('dialogs', [])

    def back(self):
        """The browser's Back button."""
        self.b.evaluate('history.back()')

    def synced(self):
        return self.b.evaluate('window.tilematchStoreSynced && window.tilematchStoreSynced()')


def play_level_with_hints(g, most=None):
    """Takes pairs by tapping the two cards the hint marks, until the win dialog shows (or `most`
    pairs are taken)."""
    end = time.monotonic() + 5 * DEADLINE
    pairs = 0
    while time.monotonic() < end:
        if g.objects('Next') or (most is not None and pairs >= most and not g.objects('HightLight1')):
            return pairs
        if g.dismiss():
            continue
        hint = g.objects('Hint')
        marks = g.objects('HightLight1'), g.objects('HightLight2')
        if not (marks[0] and marks[1]):
            if hint:
                g.tap(hint[0])
            time.sleep(0.05)
            continue
        cards = lambda: (g.state() or {}).get('cards')
        before = cards()
        g.tap(marks[0][0])
        g.tap(marks[1][0])
        # The markers go once the pair is taken; a new hint is asked for only then.
        g.wait('the hint to clear', lambda: not (g.objects('HightLight1') and g.objects('HightLight2')) or
               g.objects('Next'))
        # A hint asked while the last pair still shrinks may mark that pair: its taps take nothing,
        # and only a pair the table lost counts.
        settle = time.monotonic() + 2.0
        while before is not None and cards() == before and not g.objects('Next') and time.monotonic() < settle:
            time.sleep(0.05)
        if before is None or cards() != before or g.objects('Next'):
            pairs += 1
    raise Failure('level 1 was not won within the time; %d pairs taken' % pairs)


def top_left(rects):
    return sorted(rects, key=lambda r: (round(r['y']), r['x']))[0]


def level_one_button(g):
    """Level 1 is the first button of the first page: top left."""
    buttons = g.objects('LevelButton')
    return top_left(buttons) if buttons else None


# A feed title in a script no packed subset has (Bopomofo): the full face comes from beside the page.
FOREIGN_TITLE = '\u3105\u3106\u3107'


def feeds_with_foreign_title(into):
    """The sample feeds, the push campaign's name carrying FOREIGN_TITLE."""
    shutil.copytree(FEEDS, into)
    path = os.path.join(into, 'PushCampaignXMLOut.xml')
    with open(path, encoding='utf-8') as f:
        text = f.read()
    changed = text.replace('<AppName>Tile Garden</AppName>', '<AppName>Tile Garden ' + FOREIGN_TITLE + '</AppName>', 1)
    if changed == text:
        raise Failure('the sample push campaign has no "Tile Garden" name to change')
    with open(path, 'w', encoding='utf-8') as f:
        f.write(changed)


def check_face_on_demand(g, held):
    """The push window's name is held back (and after a while drawn with boxes) until the full
    face it asked for arrives, and is drawn with the face's letters after."""
    first = '%04X' % ord(FOREIGN_TITLE[0])
    asked = lambda: [k for k, v in g.faces().items() if k.split()[0] == 'U+' + first and v == 'fetching']
    key = g.wait('the push window to ask for a full face for U+' + first, asked)[0]
    title = g.wait_for('AppName')
    before = g.steady_pixels(title)
    held.set()
    g.wait('the full face to be in place', lambda: g.faces().get(key) in ('loaded', 'missing'))
    after = g.steady_pixels(title)
    if after == before:
        raise Failure('the push window\'s name looks as it did before its face arrived')
    if g.faces().get(key) != 'loaded':
        raise Failure('%s is %s after the redraw' % (key, g.faces().get(key)))
    g.shot('push-full-face')
    print('a feed title in a script the subset lacks is drawn once its face arrives (%s)' % key)


def check_encodings(server, directory):
    """The server sends a file's .br or .gz copy to a request that accepts its coding, the file
    itself to one that accepts neither, each with the file's type and a Vary on the coding."""
    name = 'tilematch.wasm'
    path = os.path.join(directory, name)
    with open(path, 'rb') as f:
        raw = f.read()
    for suffix in ('.br', '.gz'):
        if not os.path.isfile(path + suffix):
            raise Failure('the build wrote no %s%s beside the page\'s files' % (name, suffix))
    with open(path + '.br', 'rb') as f:
        br = f.read()
    cases = [  # Accept-Encoding, the coding sent
        ('gzip, deflate, br', 'br'),
        ('br', 'br'),
        ('*', 'br'),
        ('gzip', 'gzip'),
        ('GZip;q=0.5, deflate', 'gzip'),
        ('br;q=0, gzip', 'gzip'),
        ('identity', None),
        ('br;q=0, gzip;q=0', None),
        (None, None),
    ]
    for accept, want in cases:
        conn = http.client.HTTPConnection('127.0.0.1', server.server_address[1], timeout=DEADLINE)
        try:
            conn.request('GET', '/' + name, headers={'Accept-Encoding': accept} if accept is not None else {})
            r = conn.getresponse()
            body = r.read()
        finally:
            conn.close()
        got = r.getheader('Content-Encoding')
        if r.status != 200 or got != want:
            raise Failure('Accept-Encoding %r got HTTP %d with Content-Encoding %r, not %r' % (accept, r.status, got, want))
        if r.getheader('Content-Type') != 'application/wasm' or 'accept-encoding' not in (r.getheader('Vary') or '').lower():
            raise Failure('Accept-Encoding %r: Content-Type %r, Vary %r' % (accept, r.getheader('Content-Type'), r.getheader('Vary')))
        if int(r.getheader('Content-Length')) != len(body):
            raise Failure('Accept-Encoding %r: Content-Length %s for %d bytes' % (accept, r.getheader('Content-Length'), len(body)))
        plain = {'br': lambda: body == br, 'gzip': lambda: gzip.decompress(body) == raw, None: lambda: body == raw}[want]
        if not plain():
            raise Failure('Accept-Encoding %r: the body is not %s as written by the build' % (accept, name))
    print('the page\'s files are served compressed as each request accepts (%d bytes of wasm as %d with brotli)' % (
        len(raw), len(br)))


# Each main-thread task of 50 ms or more, from the document's start.
LONG_TASKS = '''
window.tilematchLongTasks = [];
try {
  new PerformanceObserver(function (list) {
    list.getEntries().forEach(function (e) { window.tilematchLongTasks.push([e.startTime, e.duration]); });
  }).observe({type: 'longtask', buffered: true});
} catch (e) {}
'''


def check_first_frame_bytes(g):
    """What the page fetched by its first frame: under the bound, its big files compressed."""
    entries = g.b.evaluate('''(function () {
        var first = window.tilematchFirstFrame();
        return performance.getEntriesByType('navigation').concat(performance.getEntriesByType('resource'))
          .filter(function (e) { return e.startTime <= first; })
          .map(function (e) { return [e.name, e.transferSize, e.decodedBodySize]; });
      })()''')
    total = sum(e[1] for e in entries)
    for name, sent, size in entries:
        if name.split('?')[0].endswith(('.wasm', '.data', '.js')) and not sent < size * 0.7:
            raise Failure('%s came as %d bytes for %d: not compressed' % (name, sent, size))
    print('%d bytes fetched by the first frame (%s)' % (total, ', '.join(
        '%s %d' % (e[0].split('/')[-1].split('?')[0], e[1]) for e in entries)))
    if total > FIRST_FRAME_BYTES:
        raise Failure('%d bytes fetched by the first frame, more than %d' % (total, FIRST_FRAME_BYTES))


def mark(g):
    """Now, on the page's clock."""
    return g.b.evaluate('performance.now()')


def check_long_tasks(g, phases, seen=()):
    """The longest main-thread task of each (name, start, end) phase, said with those over the
    bound (and of the `seen` phases: the page laid out again for a turned phone)."""
    tasks = g.b.evaluate('window.tilematchLongTasks') or []

    def worst(of):
        out = []
        for name, start, end in of:
            inside = [d for t, d in tasks if start <= t < end]
            out.append((name, max(inside) if inside else 0))
        return out
    checked = worst(phases)
    print('longest main-thread tasks (of 50 ms or more): ' + ', '.join('%s %.0f ms' % w for w in checked + worst(seen)))
    # A time is reported, not asserted: it follows the machine and what else runs on it.
    over = [w for w in checked if w[1] > LONGEST_TASK_MS]
    if over:
        print('over the %d ms aimed at: %s' % (LONGEST_TASK_MS, ', '.join('%s %.0f ms' % w for w in over)))


def spread(png):
    """How far apart the most different pixels of a screenshot are, in the channel they differ most."""
    colours = png_colours(png)
    return max(max(c[i] for c in colours) - min(c[i] for c in colours) for i in range(3))


def png_colours(png):
    """The distinct pixel values of a screenshot's PNG (8 bits a channel, RGB or RGBA)."""
    if png[:8] != b'\x89PNG\r\n\x1a\n':
        raise Failure('a screenshot is not a PNG')
    at, data, width, height, channels = 8, b'', 0, 0, 0
    while at < len(png):
        length = int.from_bytes(png[at:at + 4], 'big')
        kind, body = png[at + 4:at + 8], png[at + 8:at + 8 + length]
        at += 12 + length
        if kind == b'IHDR':
            width, height = int.from_bytes(body[0:4], 'big'), int.from_bytes(body[4:8], 'big')
            if body[8] != 8 or body[9] not in (2, 6) or body[12] != 0:
                raise Failure('a screenshot PNG of an unexpected kind')
            channels = 3 if body[9] == 2 else 4
        elif kind == b'IDAT':
            data += body
    raw, stride = zlib.decompress(data), width * channels
    rows, prev, colours = [], bytearray(stride), set()
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b, c = prev[i], prev[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                pa, pb, pc = abs(b - c), abs(a - c), abs(a + b - 2 * c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        colours.update(bytes(line[i:i + channels]) for i in range(0, stride, channels))
        prev = line
    return colours


def check_language_face_awaited(g, url, held_cjk):
    """A player in Japanese: the face the language needs is not packed, and while it is on its
    way the level's caption (on a plain band) shows nothing, no box; once it is there, the
    caption is drawn in it."""
    g.b.call('Page.navigate', {'url': url + '&level=1&language=Japanese'})
    g.wait_for('LevelCaption')
    asked = g.wait('the caption to ask for the Japanese face',
                   lambda: [k for k, v in g.faces().items() if v == 'fetching'])
    # Where the caption stands once the screen is laid out for the window's shape.
    caption = g.steady_rect('LevelCaption')
    waiting = g.steady_pixels(caption)
    # The caption is light on a dark band: a box in its colour would stand out of the band.
    if spread(waiting) > 12:
        raise Failure('the caption shows something (a box?) before its face arrived (%s; colours %d apart; %r)' % (
            ', '.join(asked), spread(waiting), caption))
    held_cjk.set()
    g.wait('the Japanese face in place', lambda: all(g.faces().get(k) == 'loaded' for k in asked))
    drawn = g.wait('the caption drawn', lambda: [p for p in [g.steady_pixels(caption)] if p != waiting])[0]
    if spread(drawn) < 30:
        raise Failure('the caption is not drawn once its face arrived (colours %d apart)' % spread(drawn))
    print('in Japanese the caption waited for its face (%d letters asked for it), then was drawn in it' % len(asked))


def check_number_texts(b):
    """The browser build's number texts, run in the page, are the desktop's byte for byte."""
    want = subprocess.run([DESKTOP_CASES], check=True, capture_output=True, text=True).stdout.splitlines()
    folder = tempfile.mkdtemp(prefix='tilematch-cases-')
    try:
        for ext in ('.js', '.wasm'):
            shutil.copyfile(PAGE_CASES_JS[:-len('.js')] + ext, os.path.join(folder, 'number_text_cases' + ext))
        with open(os.path.join(folder, 'index.html'), 'w') as f:
            f.write('<!doctype html><script>window.caseLines = []; window.casesExit = null;'
                    'var Module = {print: function (t) { caseLines.push(t); }, onExit: function (c) { casesExit = c; }};'
                    '</script><script src="number_text_cases.js"></script>')
        server = serve(folder)
        try:
            b.call('Page.navigate', {'url': 'http://127.0.0.1:%d/index.html' % server.server_address[1]})
            g = Game(b)
            # Until the page is in, the old document has no casesExit either: wait for a number.
            g.wait('the number-text cases to run in the page', lambda: b.evaluate('typeof window.casesExit === "number"'))
            code = b.evaluate('window.casesExit')
            got = b.evaluate('window.caseLines')
        finally:
            server.shutdown()
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    if code != 0:
        raise Failure('the page\'s number-text cases exited with %r' % code)
    for i, (a, w) in enumerate(zip(got, want)):
        if a != w:
            raise Failure('number text %d differs: the page wrote %r, the desktop %r' % (i, a, w))
    if len(got) != len(want):
        raise Failure('the page wrote %d number texts, the desktop %d' % (len(got), len(want)))
    print('the page wrote the same %d number texts as the desktop' % len(got))


def check_finger_targets(g, what, names, paper=None):
    """Each named control of `what` is a finger's target: at least FINGER CSS px each way, and
    FINGER_GAP from every other one (and from the edge of the `paper` it lies on)."""
    found = [(n, r) for n in names for r in g.wait(n + ' in ' + what, lambda n=n: g.objects(n))]
    faults = ['%s is %.1f x %.1f px' % (n, r['w'], r['h']) for n, r in found if min(r['w'], r['h']) < FINGER]
    gap = lambda a, b: max(b['x'] - a['x'] - a['w'], a['x'] - b['x'] - b['w'], b['y'] - a['y'] - a['h'], a['y'] - b['y'] - b['h'])
    gaps = [(gap(ra, rb), a + ' and ' + b) for i, (a, ra) in enumerate(found) for b, rb in found[i + 1:]]
    if paper:
        p = g.wait_for(paper)
        gaps += [(min(r['x'] - p['x'], r['y'] - p['y'], p['x'] + p['w'] - r['x'] - r['w'], p['y'] + p['h'] - r['y'] - r['h']),
                  n + ' and the edge of ' + paper) for n, r in found]
    faults += ['%s are %.1f px apart' % (pair, d) for d, pair in gaps if d < FINGER_GAP]
    if faults:
        raise Failure('%s: targets too small or too close for a finger: %s' % (what, '; '.join(faults)))
    print('%s: least target %.1f px, least gap %.1f px' % (what, min(min(r['w'], r['h']) for _, r in found), min(gaps)[0]))


def middle_x(rect):
    return rect['x'] + rect['w'] / 2


def check_turning(g):
    """The canvas follows the phone turned to landscape and back: the page's canvas takes the new
    size and the home screen is laid out again in it (on its side, the title left and the buttons
    right)."""
    canvas = lambda: g.b.evaluate('[document.getElementById("canvas").width, document.getElementById("canvas").height]')
    for width, height in ((HEIGHT, WIDTH), (WIDTH, HEIGHT)):
        g.set_view(width, height)
        g.wait('the canvas at %dx%d' % (width, height), lambda: canvas() == [width * SCALE, height * SCALE])
        g.wait('the home screen laid out in %dx%d' % (width, height),
               lambda: any((middle_x(r) > width / 2 if width > height else abs(middle_x(r) - width / 2) < 2) and
                           r['x'] + r['w'] <= width and r['y'] + r['h'] <= height for r in g.objects('PlayButton')))
        if width > height:
            g.shot('home-landscape')
    print('the canvas followed the phone turned to landscape and back')


def check_page_swipe(g):
    """The level select's pages turn by a finger's swipe, left to the next and right back."""
    first = level_one_button(g)
    y = first['y'] + first['h'] / 2
    w = g.view[0]
    page = lambda: (g.text_of('PageText') or [''])[0].replace(' ', '')
    if not page().startswith('1/'):
        raise Failure('the level select opened on page %r' % page())
    for start, end, want in ((0.85, 0.15, '2/'), (0.15, 0.85, '1/')):
        g.drag((w * start, y), (w * end, y))
        g.wait('a swipe to turn to page ' + want, lambda: page().startswith(want) and level_one_button(g) is not None)
    print('the level select turned its page by a swipe and back')


def check_address_options(g, url):
    """The address's level= and language= options: the page opens level 2 with Russian texts."""
    g.b.call('Page.navigate', {'url': url + '&level=2&language=Russian'})
    g.wait('level 2 from the address', lambda: (g.state() or {}).get('level') == 2 and g.objects('Hint'))
    caption = g.wait('the level caption in Russian', lambda: [t for t in g.text_of('LevelCaption')
                                                              if t and any('\u0400' <= c <= '\u04ff' for c in t)])
    print('the address opened level 2 in Russian (%s)' % caption[0])


# ---- The page as a phone app: sound, frames, hidden, one tab, quit, installable and offline.

def audio(g):
    return (g.state() or {}).get('audio')


def check_sound_from_touch(g, tap, where):
    """The browser starts the page's sound only in a completed gesture: silent before the first
    touch, running after it."""
    before = audio(g)
    if before != 'suspended':
        raise Failure('the sound %s before any touch is %r, not "suspended"' % (where, before))
    tap()
    g.wait('the sound to run after a touch ' + where, lambda: audio(g) == 'running')
    print('the sound runs after the first touch %s' % where)


def check_persist_asked(g):
    """Once the consent is given, the page asks the browser (once) to keep its storage."""
    g.wait('the page to ask that its storage be kept', lambda: g.b.evaluate('tmProbe.persist') >= 1)
    time.sleep(1.0)
    asked = g.b.evaluate('tmProbe.persist')
    if asked != 1:
        raise Failure('the page asked %d times that its storage be kept' % asked)
    print('the page asked once that its storage be kept')


def tab_cpu_seconds(b):
    """CPU seconds spent so far by the browser's page and GPU processes."""
    tick = os.sysconf('SC_CLK_TCK')
    procs = {}
    for pid in filter(str.isdigit, os.listdir('/proc')):
        try:
            with open('/proc/%s/stat' % pid) as f:
                fields = f.read().rsplit(')', 1)[1].split()
            with open('/proc/%s/cmdline' % pid, 'rb') as f:
                cmd = f.read()
        except OSError:
            continue
        procs[int(pid)] = (int(fields[1]), (int(fields[11]) + int(fields[12])) / tick, cmd)
    ours = {b.proc.pid}
    for _ in range(4):  # the browser's children, and theirs
        ours |= {pid for pid, (parent, _, _) in procs.items() if parent in ours}
    return sum(t for pid, (_, t, cmd) in procs.items()
               if pid in ours and (b'--type=renderer' in cmd or b'--type=gpu-process' in cmd))


def frames_asked(g, seconds=5.0):
    """Animation frames the page asks for per second over `seconds`, and the CPU its page and GPU
    processes spend meanwhile, in per cent of a core."""
    frames, cpu, start = g.b.evaluate('tmProbe.frames'), tab_cpu_seconds(g.b), time.monotonic()
    time.sleep(seconds)
    elapsed = time.monotonic() - start
    return (g.b.evaluate('tmProbe.frames') - frames) / elapsed, 100 * (tab_cpu_seconds(g.b) - cpu) / elapsed


def check_still_frames(g, where, most):
    """A still screen asks for no frame beyond what changes on it."""
    time.sleep(1.5)  # what opened it has settled
    rate, cpu = frames_asked(g)
    print('%s: %.1f frames asked a second, page and GPU processes %.1f %% of a core' % (where, rate, cpu))
    if rate > most:
        raise Failure('%s asks for %.1f frames a second (at most %.1f)' % (where, rate, most))


def sound_probe(g):
    """Counts the game's audio buffers from now on, and those that carry sound."""
    installed = g.b.evaluate('''(function () {
      var node = Module.SDL2 && Module.SDL2.audio && Module.SDL2.audio.scriptProcessorNode;
      if (!node) return false;
      if (!node.tmProbed) {
        var fill = node.onaudioprocess;
        node.onaudioprocess = function (e) {
          fill(e);
          tmProbe.buffers++;
          var d = e.outputBuffer.getChannelData(0);
          for (var i = 0; i < d.length; i++) if (Math.abs(d[i]) > 1e-4) { tmProbe.loud++; break; }
        };
        node.tmProbed = true;
      }
      tmProbe.buffers = 0; tmProbe.loud = 0;
      return true;
    })()''')
    if not installed:
        raise Failure('the page has no audio output to listen to')
    return lambda: (g.b.evaluate('tmProbe.buffers'), g.b.evaluate('tmProbe.loud'))


def check_hidden_paused(g):
    """Put behind another tab mid-level, the page is silent, asks for no frame and comes back to
    its table paused under the pause dialog, with its sound running again."""
    if g.dialogs() or (g.state() or {}).get('status') != 'Normal':
        raise Failure('the table is not in play before the page is hidden: %s' % json.dumps(g.state()))
    heard = sound_probe(g)
    g.wait('the music to sound while the page is shown', lambda: heard()[1] > 0)
    page, session = g.b.target, g.b.session
    other = g.b.call('Target.createTarget', {'url': 'about:blank'}, session=False)['targetId']
    g.wait('the page to be hidden', lambda: g.b.evaluate('document.visibilityState') == 'hidden')
    g.wait('the table paused under its dialog', lambda: 'Pause' in g.dialogs() and
           (g.state() or {}).get('status') == 'Pause')
    g.wait('the sound suspended while hidden', lambda: audio(g) == 'suspended')
    heard = sound_probe(g)
    rate, cpu = frames_asked(g, 3.0)
    buffers, loud = heard()
    print('hidden: %.1f frames asked a second, %d of %d audio buffers with sound, page and GPU %.1f %% of a core' %
          (rate, loud, buffers, cpu))
    if loud or rate:
        raise Failure('hidden, the page asked for %.1f frames a second and %d audio buffers carried sound' % (rate, loud))
    g.b.call('Target.closeTarget', {'targetId': other}, session=False)
    g.b.call('Target.activateTarget', {'targetId': page}, session=False)
    g.b.session = session
    g.wait('the page shown again', lambda: g.b.evaluate('document.visibilityState') == 'visible')
    g.wait('the sound to run again when shown', lambda: audio(g) == 'running')
    if 'Pause' not in g.dialogs():
        raise Failure('the page came back to an unpaused table: %s' % json.dumps(g.state()))
    g.shot('back-paused')
    print('a hidden page was silent, asked for no frame, and came back paused with its sound on')


def stored_files(g):
    """Each file of the store's folder as the browser's storage holds it: its time of writing."""
    r = g.b.call('Runtime.evaluate', {'awaitPromise': True, 'returnByValue': True, 'expression': '''
      new Promise(function (done, fail) {
        var open = indexedDB.open('/home/web_user/.local/share/tilematch');
        open.onerror = function () { fail(String(open.error)); };
        open.onsuccess = function () {
          var out = {}, cursor = open.result.transaction('FILE_DATA').objectStore('FILE_DATA').openCursor();
          cursor.onsuccess = function (e) {
            var c = e.target.result;
            if (!c) { open.result.close(); done(out); return; }
            out[c.key] = +c.value.timestamp;
            c.continue();
          };
        };
      })'''})
    if 'exceptionDetails' in r:
        raise Failure('the store\'s folder could not be read: ' + json.dumps(r['exceptionDetails'])[:300])
    return r['result']['value']


def notice(g):
    return g.b.evaluate('(function () { var n = document.getElementById("notice");'
                        ' return n && !n.hidden ? n.textContent : null; })()')


# A browser without the Web Locks API, where the page's tabs hold the store by a roll-call.
WITHOUT_LOCKS = 'delete Navigator.prototype.locks;'


def check_second_tab(g, url, script=None):
    """A second tab of the page waits while the first plays: it says so, writes nothing, and takes
    over on a tap once the first is closed, with the store the first left. With `script`, both
    tabs run it before the page's own (the first tab is loaded again for it)."""
    if script:
        g.b.call('Page.addScriptToEvaluateOnNewDocument', {'source': script})
        g.b.call('Page.navigate', {'url': url})
        g.wait('the game loaded again', lambda: (g.state() or {}).get('instance') == 'active' and
               g.objects('PlayButton'))
    g.wait('the store written', g.synced)
    first, first_session = g.b.target, g.b.session
    progress = g.store().get('USER_DATA')
    before = stored_files(g)
    g.b.open_page()
    if script:
        g.b.call('Page.addScriptToEvaluateOnNewDocument', {'source': script})
    g.b.call('Page.navigate', {'url': url})
    waiting = g.wait('the second tab to say the game is open elsewhere',
                     lambda: (g.state() or {}).get('instance') == 'elsewhere' and notice(g))
    g.shot('second-tab')
    # Taps on the waiting tab (its notice, the middle of the page) change nothing.
    for _ in range(2):
        g.tap({'x': WIDTH / 2 - 20, 'y': HEIGHT * 0.42, 'w': 40, 'h': 20})
        time.sleep(1.0)
    if (g.state() or {}).get('instance') != 'elsewhere':
        raise Failure('a tap on the waiting tab started it: %s' % json.dumps(g.state()))
    second, second_session = g.b.target, g.b.session
    g.b.session = first_session
    after = stored_files(g)
    if after != before:
        raise Failure('the store changed while only the first tab played: %r then %r' % (before, after))
    g.b.call('Target.closeTarget', {'targetId': first}, session=False)
    g.b.target, g.b.session = second, second_session
    free = g.wait('the second tab to offer to play', lambda: notice(g) != waiting and notice(g))
    g.tap({'x': WIDTH / 2 - 20, 'y': HEIGHT * 0.42, 'w': 40, 'h': 20})
    g.wait('the second tab to play', lambda: (g.state() or {}).get('instance') == 'active' and
           (g.objects('PlayButton') or g.objects('AcceptButton')))
    if g.objects('AcceptButton') or g.store().get('USER_DATA') != progress:
        raise Failure('the second tab did not start from the store the first left')
    print('a second tab%s waited ("%s"), wrote nothing, and played once the first closed ("%s")' % (
        ' of a browser without Web Locks' if script else '', waiting, free))


def check_quit(g):
    """Yes in the quit dialog leaves a live page: no sound, no frames, a notice that the game is
    closed, and a tap on it starts the game again."""
    g.wait_for('PlayButton')
    g.back()
    g.wait('the quit dialog', lambda: g.objects('QuitYes'))
    g.tap_until('QuitYes', 'the game closed', lambda: (g.state() or {}).get('instance') == 'closed' and notice(g))
    if audio(g) != 'off':
        raise Failure('the sound is %r after quitting' % audio(g))
    if not g.b.evaluate('document.getElementById("canvas").hidden'):
        raise Failure('the game\'s last picture is still shown after quitting')
    rate, _ = frames_asked(g, 2.0)
    if rate:
        raise Failure('the closed page asks for %.1f frames a second' % rate)
    g.shot('closed')
    said = notice(g)
    g.tap({'x': WIDTH / 2 - 20, 'y': HEIGHT * 0.42, 'w': 40, 'h': 20})
    g.wait('the game to start again after a tap', lambda: (g.state() or {}).get('instance') == 'active' and
           g.objects('PlayButton'))
    print('quitting left a live page ("%s") and a tap started the game again' % said)


def check_installable(g):
    """The browser finds the page installable, with icons for every launcher and a favicon."""
    errors = g.b.call('Page.getInstallabilityErrors').get('installabilityErrors')
    if errors:
        raise Failure('the page is not installable: %s' % json.dumps(errors))
    manifest = g.b.call('Page.getAppManifest')
    parsed = json.loads(manifest.get('data') or '{}')
    icons = parsed.get('icons', [])
    sizes = {i.get('sizes') for i in icons}
    if not {'192x192', '512x512'} <= sizes or not any('maskable' in i.get('purpose', '') for i in icons):
        raise Failure('the manifest\'s icons lack 192, 512 or a maskable one: %r' % icons)
    status = g.b.evaluate('(function () { var x = new XMLHttpRequest(); x.open("GET", "favicon.ico", false);'
                          ' x.send(); return x.status + " " + x.getResponseHeader("Content-Type"); })()')
    if not status.startswith('200 '):
        raise Failure('the favicon answers %s' % status)
    print('the page is installable (%d icons, a maskable one; favicon %s)' % (len(icons), status))


def check_offline_reload(g, server, held, held_cjk, progress):
    """With the page's host gone, a reload plays from the service worker's copy, the progress as it
    was, and the full face fetched earlier comes from the copy too. Returns the host, back up."""
    g.wait('the page to be in the offline copy\'s hands', lambda: g.b.evaluate(
        '!!(navigator.serviceWorker && navigator.serviceWorker.controller)'))
    r = g.b.call('Runtime.evaluate', {'awaitPromise': True, 'returnByValue': True, 'expression': '''
      caches.keys().then(function (keys) {
        return Promise.all(keys.map(function (k) {
          return caches.open(k).then(function (c) { return c.keys(); })
            .then(function (reqs) { return [k, reqs.map(function (q) { return new URL(q.url).pathname; })]; });
        }));
      })'''})
    copies = r['result']['value']
    if len(copies) != 1:
        raise Failure('the page keeps %d offline copies: %r' % (len(copies), [c[0] for c in copies]))
    files = copies[0][1]
    if PROMO_SERVER and not any('/fonts/' in f and not f.endswith('.txt') for f in files):
        raise Failure('the full face fetched on demand is not in the offline copy: %r' % files)
    port = server.server_address[1]
    server.shutdown()
    server.server_close()
    try:
        g.b.call('Page.reload')
        g.wait('the game after a reload with no host', lambda: g.state() is not None and g.objects('PlayButton'))
        if g.store().get('USER_DATA') != progress:
            raise Failure('the progress after the offline reload is %r' % g.store().get('USER_DATA'))
        # It plays: on to the level select (Back first closes a window the feeds brought).
        end = time.monotonic() + DEADLINE
        while not level_one_button(g):
            if time.monotonic() > end:
                raise Failure('no level select offline; state %s' % json.dumps(g.state()))
            if g.dialogs():
                g.back()
            elif g.objects('PlayButton'):
                g.tap(g.objects('PlayButton')[0])
            time.sleep(1.0)
        g.shot('offline-level-select')
    finally:
        server = serve(PAGE_DIR, held, held_cjk, port=port)
    print('with the host gone a reload played from the offline copy (%s, %d files)' % (copies[0][0], len(files)))
    return server



def offline_copies(g):
    r = g.b.call('Runtime.evaluate', {'expression': 'caches.keys()', 'awaitPromise': True, 'returnByValue': True})
    return r['result']['value']


def check_next_build(profile, url):
    """A new build on the host is taken at the next start after the one that found it, and the
    old build's offline copy is dropped then."""
    b = Browser(profile)
    try:
        b.open_page()
        g = Game(b)
        b.call('Page.navigate', {'url': url})
        # On home, or back at a table left in progress.
        g.wait('the game started again', lambda: (g.state() or {}).get('screens'))
        copies = g.wait('the new build alone in the offline copies',
                        lambda: [k for k in offline_copies(g) if k.startswith('tilematch-next-')] == offline_copies(g)
                        and offline_copies(g))
        worker = b.evaluate('navigator.serviceWorker.controller && navigator.serviceWorker.controller.scriptURL')
        if not worker:
            raise Failure('no service worker serves the page after the new build was taken')
    finally:
        b.close()
    print('the next start took the new build (%s) and dropped the old copy' % copies[0])


def kept_table(store):
    """Level, cards on the table, score and clock of the table kept in the store; None when none."""
    lines = (store or {}).get('TABLE_DATA', '').split('\n')
    if not lines or not lines[0].startswith('version '):
        return None
    first = {l.split(' ')[0]: l.split(' ')[1:] for l in lines if l}
    cards = sum(1 for l in lines if l.startswith('card ') and l.endswith(' 1'))
    return {'level': int(first['level'][0]), 'cards': cards, 'score': int(first['score'][0]),
            'clock': int(first['clock'][0])}


def check_table_after_reload(g, url):
    """A level in progress, its page reloaded (as a phone's browser discards a tab): the table
    comes back as it was kept, under the pause dialog."""
    g.b.call('Page.navigate', {'url': url})
    g.wait('home', lambda: g.state() is not None and g.objects('PlayButton'))
    g.tap_until('PlayButton', 'level select', lambda: level_one_button(g))
    g.tap_until('LevelButton', 'level 1', lambda: g.objects('Hint'), pick=top_left)
    play_level_with_hints(g, most=2)
    g.tap_until('PauseButton', 'the pause dialog', lambda: 'Pause' in g.dialogs())
    # A hint's pair tapped while the last one still shrinks is not taken: count what the table says.
    on_table = g.state().get('cards')
    if not on_table or on_table >= 40:
        raise Failure('no pair was taken on level 1: %r' % g.state())
    g.wait('the table to be stored', lambda: g.synced() and (kept_table(g.store()) or {}).get('cards') == on_table)
    kept = kept_table(g.store())
    g.b.call('Page.reload')
    shown = g.wait('the table after the reload', lambda: (g.state() or {}).get('dialogs') == ['Pause'] and g.state())
    got = {k: shown.get(k) for k in ('level', 'cards', 'score', 'clock')}
    if shown.get('screens') != ['Play'] or got != kept:
        raise Failure('after a reload the game shows %r, kept %r' % (shown, kept))
    print('the table of level %d came back after a reload: %d cards, score %d, clock %d s' % (
        kept['level'], kept['cards'], kept['score'], kept['clock']))


def main():
    if SHOTS:
        os.makedirs(SHOTS, exist_ok=True)
    held, held_cjk = threading.Event(), threading.Event()
    server = serve(PAGE_DIR, held, held_cjk)
    check_encodings(server, PAGE_DIR)
    work = tempfile.mkdtemp(prefix='tilematch-feeds-')
    if PROMO_SERVER:
        feeds_with_foreign_title(os.path.join(work, 'feeds'))
    else:
        held.set()
    promo = PromoServer(os.path.join(work, 'feeds')) if PROMO_SERVER else None
    url = 'http://127.0.0.1:%d/tilematch.html?seed=7' % server.server_address[1]
    if promo:
        url += '&promo-server=' + promo.base
    profile = tempfile.mkdtemp(prefix='tilematch-browser-')
    try:
        b = Browser(profile)
        b.open_page()
        if DESKTOP_CASES and PAGE_CASES_JS:
            check_number_texts(b)
        g = Game(b)
        b.call('Page.addScriptToEvaluateOnNewDocument', {'source': LONG_TASKS})
        b.call('Page.navigate', {'url': url})
        g.wait('the page to start the game', lambda: g.state() is not None)
        g.wait_for('AcceptButton')
        g.shot('consent')
        check_sound_from_touch(g, lambda: g.tap_until('AcceptButton', 'home', lambda: g.objects('PlayButton')),
                               'on the consent')
        home = mark(g)
        g.wait('the consent to be stored', g.synced)
        check_persist_asked(g)
        g.shot('home')
        first_frame = b.evaluate('window.tilematchFirstFrame()')
        print('first frame %.0f ms after the navigation started' % first_frame)
        check_first_frame_bytes(g)
        if promo:
            # The sample feeds carry a push campaign: its window comes over the home screen.
            g.wait('the push window', g.dialogs)
            g.shot('push')
            check_face_on_demand(g, held)
            g.back()
            g.wait('Back to close the push window', lambda: not g.dialogs())
        # A long press acts as a tap does, on the finger's lift (no menu of the browser's instead).
        g.tap_until('SettingButtonHome', 'the settings dialog', lambda: 'Settings' in g.dialogs(), hold=1.0)
        g.shot('settings')
        check_finger_targets(g, 'the settings dialog', ['MusicControl', 'SoundControl', 'BgLeft', 'BgRight', 'TileSetButton',
                                                        'HighlightSwitch', 'SettingsClose', 'AboutButton'])
        g.back()
        g.wait('Back to close the settings', lambda: not g.dialogs())
        g.tap_until('QuitButton', 'the quit dialog', lambda: 'QuitGame' in g.dialogs())
        check_finger_targets(g, 'the quit dialog', ['QuitNo', 'QuitYes', 'QuitMoreGames'])
        g.back()
        g.wait('Back to close the quit dialog', lambda: not g.dialogs())
        if promo:
            g.tap_until('CrossPromoCoin', 'the more-games panel', g.dialogs)
            g.wait('the panel to fetch its pictures from the promo server',
                   lambda: any('icons/' in r for r in promo.requests))
            g.wait('the fetched pictures to be drawn', lambda: not g.objects('Loading') or None)
            g.shot('more-games')
            check_finger_targets(g, 'the more-games panel', ['Close', 'Twitter', 'Facebook'], paper='Paper')
            g.back()
            g.wait('Back to close the more-games panel', lambda: not g.dialogs())
        check_still_frames(g, 'the home screen', 15.0)  # the coin turns 12 times a second
        turn = mark(g)
        check_turning(g)
        play = mark(g)
        g.tap_until('PlayButton', 'level select', lambda: level_one_button(g))
        g.shot('level-select')
        check_page_swipe(g)
        level = mark(g)
        # A first level opens with the tip page.
        g.tap_until('LevelButton', 'the tip page of level 1', lambda: g.objects('TipClose'), pick=top_left)
        check_finger_targets(g, 'the tip page', ['PictPrev', 'PictNext', 'TipPrev', 'TipNext', 'TipCheck', 'TipClose'])
        g.tap_until('TipClose', 'level 1', lambda: not g.objects('TipClose') and g.objects('Hint'))
        time.sleep(1.0)  # the cards fly in
        check_long_tasks(g, [('home', home, turn), ('level select', play, level), ('a level\'s start', level, mark(g))],
                         [('the phone turned and back', turn, play)])
        g.shot('level')
        b.call('Performance.enable')
        busy = lambda: {m['name']: m['value'] for m in b.call('Performance.getMetrics')['metrics']}['TaskDuration']
        before, start = busy(), time.monotonic()
        time.sleep(5)
        print('the tab on the play screen, idle: %.1f %% of a core' %
              (100 * (busy() - before) / (time.monotonic() - start)))
        check_still_frames(g, 'the still play screen', 1.5)  # the clock, once a second
        g.tap_until('PauseButton', 'the pause dialog', lambda: 'Pause' in g.dialogs())
        check_still_frames(g, 'under the pause dialog', 0.2)
        g.tap_until('Resume', 'the table in play again', lambda: not g.dialogs())
        check_hidden_paused(g)
        g.tap_until('Resume', 'the table in play again', lambda: not g.dialogs())
        pairs = play_level_with_hints(g)
        g.wait_for('Next')
        g.shot('win')
        g.wait('the win to be stored', g.synced)
        won = g.store()
        # The stored record: level 1 open with its stars, and level 2 opened by the win.
        entries = won.get('USER_DATA', '').split('+')[1:]
        if len(entries) < 2 or not entries[0].startswith('1-') or entries[0].split('-')[1] == '0' or \
                not entries[1].startswith('1-'):
            raise Failure('the win is not in the stored progress: %r' % won.get('USER_DATA', '')[:40])
        print('level 1 won by touch with the hint: %d pairs, stored as %s' % (pairs, won['USER_DATA'][:18]))
        check_installable(g)
        server = check_offline_reload(g, server, held, held_cjk, won['USER_DATA'])

        def kept(what):
            store = g.wait('the store after ' + what, g.store)
            for key in ('USER_DATA',):
                if store.get(key) != won.get(key):
                    raise Failure('%s after %s is %r, was %r before' % (key, what, store.get(key), won.get(key)))
            if g.objects('AcceptButton'):
                raise Failure('the consent was asked again after ' + what)
            g.wait_for('PlayButton')
            print('progress and consent kept after ' + what)

        b.call('Page.reload')
        g.wait('the game after the reload', lambda: g.state() is not None and
               (g.objects('PlayButton') or g.objects('AcceptButton')))
        kept('a reload')
        NEXT_BUILD.set()  # the next start finds a new build
        # A touch on the home screen's background, where it does nothing but start the sound.
        check_sound_from_touch(g, lambda: g.tap({'x': 4, 'y': 4, 'w': 2, 'h': 2}), 'on home')
        b.close()

        b = Browser(profile)
        b.open_page()
        g = Game(b)
        b.call('Page.navigate', {'url': url})
        g.wait('the game in the reopened browser', lambda: g.state() is not None and
               (g.objects('PlayButton') or g.objects('AcceptButton')))
        kept('closing and reopening the browser')
        check_quit(g)
        check_second_tab(g, url)
        check_second_tab(g, url, WITHOUT_LOCKS)
        check_address_options(g, url)
        check_table_after_reload(g, url)
        check_language_face_awaited(g, url, held_cjk)
        b.close()
        check_next_build(profile, url)
    finally:
        if promo:
            promo.stop()
        held.set()
        held_cjk.set()
        server.shutdown()
        shutil.rmtree(profile, ignore_errors=True)
        shutil.rmtree(work, ignore_errors=True)


if __name__ == '__main__':
    try:
        main()
    except Failure as e:
        print('FAILED: %s' % e, file=sys.stderr)
        sys.exit(1)
