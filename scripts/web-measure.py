#!/usr/bin/env python3
"""Times the browser build as a phone on a phone's line has it: headless Chromium at 390x844,
the page served by scripts/web-serve.py from a loopback port, the network held to RATE Mbit/s
with LATENCY ms and the browser's cache off, the CPU slowed SLOW times. For each run: when the
first frame came, the bytes fetched by then, and the longest main-thread tasks from the start to
the first frame and from the home screen to a level's start (Play, then level 1).

Usage: web-measure.py PAGE_DIR [RUNS] [--rate MBIT] [--latency MS] [--slow N]"""
import argparse
import os
import shutil
import statistics
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'tests', 'app', 'web'))
sys.argv, args = sys.argv[:1] + ['.'], sys.argv[1:]  # the test module reads its page folder at import
import browser_test as bt  # noqa: E402


def longest(b, start, end):
    tasks = b.evaluate('window.tilematchLongTasks') or []
    inside = [d for t, d in tasks if start <= t < end]
    return max(inside) if inside else 0.0


def one_run(page, rate, latency, slow):
    server = bt.serve(page)
    profile = tempfile.mkdtemp(prefix='tilematch-measure-')
    b = bt.Browser(profile)
    try:
        b.open_page()
        g = bt.Game(b)
        b.call('Network.enable')
        b.call('Network.setCacheDisabled', {'cacheDisabled': True})
        b.call('Network.emulateNetworkConditions', {
            'offline': False, 'latency': latency,
            'downloadThroughput': rate * 1e6 / 8, 'uploadThroughput': rate * 1e6 / 8})
        b.call('Emulation.setCPUThrottlingRate', {'rate': slow})
        b.call('Page.addScriptToEvaluateOnNewDocument', {'source': bt.LONG_TASKS})
        url = 'http://127.0.0.1:%d/tilematch.html?seed=7&accept-privacy-policy' % server.server_address[1]
        b.call('Page.navigate', {'url': url})
        g.wait('the first frame', lambda: b.evaluate('window.tilematchFirstFrame && window.tilematchFirstFrame()'))
        first = b.evaluate('window.tilematchFirstFrame()')
        sent = b.evaluate('''(function (first) {
            return performance.getEntriesByType('navigation').concat(performance.getEntriesByType('resource'))
              .filter(function (e) { return e.startTime <= first; })
              .reduce(function (n, e) { return n + e.transferSize; }, 0);
          })(%f)''' % first)
        start_task = longest(b, 0, first + 1)
        g.wait_for('PlayButton')
        time.sleep(2.0)  # the faces and art read after the first frame
        home = bt.mark(g)
        g.tap_until('PlayButton', 'level select', lambda: bt.level_one_button(g))
        g.tap_until('LevelButton', 'level 1', lambda: g.objects('Hint'), pick=bt.top_left)
        time.sleep(1.5)
        return first, sent, start_task, longest(b, home, bt.mark(g))
    finally:
        b.close()
        server.shutdown()
        shutil.rmtree(profile, ignore_errors=True)


def main():
    p = argparse.ArgumentParser()
    p.add_argument('page')
    p.add_argument('runs', nargs='?', type=int, default=3)
    p.add_argument('--rate', type=float, default=10.0)
    p.add_argument('--latency', type=float, default=40.0)
    p.add_argument('--slow', type=float, default=1.0)
    a = p.parse_args(args)
    rows = [one_run(os.path.abspath(a.page), a.rate, a.latency, a.slow) for _ in range(a.runs)]
    print('%g Mbit/s, %g ms, CPU slowed %gx, %d runs (median, min-max):' % (a.rate, a.latency, a.slow, a.runs))
    for i, what in enumerate(('first frame (ms)', 'bytes by the first frame', 'longest task to the first frame (ms)',
                              'longest task from home to a level\'s start (ms)')):
        col = [r[i] for r in rows]
        print('  %-48s %10.0f  (%.0f-%.0f)' % (what, statistics.median(col), min(col), max(col)))


if __name__ == '__main__':
    try:
        main()
    except bt.Failure as e:
        print('FAILED: %s' % e, file=sys.stderr)
        sys.exit(1)
