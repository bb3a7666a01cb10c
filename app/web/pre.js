// The page's side of the game: options from the address, the store's folder kept in the
// browser's storage and held by one tab, sound and frames as a phone app has them, the Back
// button as the game's back key, the page as an installable app, and what scripts may read.
(function () {
  // The store's folder: where the game keeps its data with HOME=/home/web_user.
  var DATA = '/home/web_user/.local/share/tilematch';

  // ---- Sound: browsers let audio start only in a completed gesture (a finger lifted, a click, a
  // key), and the game's touches make no mouse events; so every such gesture tries until it runs.
  var hidden = document.visibilityState === 'hidden';
  var closed = false;
  function audioContext() {
    var sdl = Module['SDL2'];
    return sdl && sdl.audioContext;
  }
  function resumeAudio() {
    var ac = audioContext();
    if (ac && ac.state !== 'running' && ac.state !== 'closed' && !hidden && !closed) ac.resume().catch(function () {});
  }
  ['touchend', 'click', 'keydown'].forEach(function (type) { window.addEventListener(type, resumeAudio, true); });
  function audioState() {
    var ac = audioContext();
    if (closed || !ac || ac.state === 'closed') return 'off';
    return ac.state === 'running' ? 'running' : 'suspended';
  }

  // ---- Hidden (another tab, the phone's home screen, a frozen or discarded page): no sound, no
  // frames, and a table in play paused as its pause button pauses it. Shown, the sound goes on as
  // the game's switches have it (the game keeps playing into a suspended output while hidden).
  function setHidden(h) {
    if (h === hidden) return;
    hidden = h;
    var ac = audioContext();
    if (h && ac && ac.state === 'running') ac.suspend();
    if (!h) resumeAudio();
    if (Module['calledRun'] && !closed) Module['_tm_page_hidden'](h ? 1 : 0);
  }
  var seen = function () { setHidden(document.visibilityState === 'hidden'); };
  document.addEventListener('visibilitychange', seen);
  window.addEventListener('pageshow', seen);
  document.addEventListener('resume', seen);
  window.addEventListener('pagehide', function () { setHidden(true); });
  document.addEventListener('freeze', function () { setHidden(true); });

  // ---- One tab plays: the store's folder is read and written only by the tab that holds its
  // lock (the Web Locks API; a BroadcastChannel roll-call where a browser lacks it). Another tab
  // says so and waits, reads nothing and writes nothing; when the store is free it takes over on
  // a tap, and reads the store only then.
  var LOCK = 'tilematch-store';
  var instance = 'waiting';  // then "active", "elsewhere" or "closed"
  var releaseStore = function () {};
  function notice(text, onTap) {
    var box = document.getElementById('notice');
    if (!box) return;
    box.textContent = text;
    box.hidden = !text;
    box.onclick = onTap || null;
    box.classList.toggle('tappable', !!onTap);
    var status = document.getElementById('status');
    if (status) status.hidden = !!text;
  }
  function elsewhere() {
    instance = 'elsewhere';
    notice('Tile Match is open in another tab. Play there, or close it to play here.');
  }
  function offerTakeOver(take) {
    notice('Tile Match is free again. Tap to play here.', function () {
      notice('');
      take();
    });
  }
  function takeStore(start) {
    var begin = function (release) {
      instance = 'active';
      releaseStore = release;
      start();
    };
    if (navigator.locks && navigator.locks.request) {
      navigator.locks.request(LOCK, { ifAvailable: true }, function (lock) {
        if (lock) return new Promise(begin);
        elsewhere();
        navigator.locks.request(LOCK, function () {
          return new Promise(function (release) { offerTakeOver(function () { begin(release); }); });
        });
        return null;
      });
      return;
    }
    if (typeof BroadcastChannel === 'undefined') { begin(function () {}); return; }
    // Who holds the store answers a roll-call; a tab that hears no answer takes it.
    var channel = new BroadcastChannel(LOCK), mine = false, heard = false, waiting = false;
    channel.onmessage = function (e) {
      if (e.data === 'who' && mine) channel.postMessage('here');
      else if (e.data === 'here' && !mine) heard = true;
      else if (e.data === 'gone' && waiting) { waiting = false; offerTakeOver(ask); }
    };
    function ask() {
      heard = false;
      channel.postMessage('who');
      setTimeout(function () {
        if (heard) { waiting = true; elsewhere(); return; }
        mine = true;
        begin(function () { mine = false; channel.postMessage('gone'); });
      }, 300);
    }
    window.addEventListener('pagehide', function () { if (mine) channel.postMessage('gone'); });
    ask();
  }

  // "?accept-privacy-policy&level=1&seed=7" is "--accept-privacy-policy --level 1 --seed 7".
  var args = ['--assets', '/assets'];
  new URLSearchParams(location.search).forEach(function (value, key) {
    args.push('--' + key);
    if (value !== '') args.push(value);
  });
  Module['arguments'] = args;

  // WebGL where the browser has it; the software renderer into the canvas otherwise.
  Module['preRun'] = Module['preRun'] || [];
  Module['preRun'].push(function () {
    var gl = null;
    try { gl = document.createElement('canvas').getContext('webgl'); } catch (e) {}
    ENV['TILEMATCH_RENDERER'] = gl ? 'accelerated' : 'software';
    // The browser's languages, first to last; the game takes the first it knows.
    var langs = (navigator.languages && navigator.languages.length ? navigator.languages : [navigator.language || 'en']);
    ENV['LANG'] = String(langs[0]).replace('-', '_') + '.UTF-8';
    ENV['LANGUAGE'] = langs.map(function (l) { return String(l).replace('-', '_'); }).join(':');

    // The system's default text face is the game's own NotoSans, packed once.
    FS.mkdirTree('/usr/share/fonts/truetype/noto');
    ['NotoSans-Regular.ttf', 'NotoSans-Bold.ttf'].forEach(function (n) {
      FS.symlink('/assets/fonts/' + n, '/usr/share/fonts/truetype/noto/' + n);
    });

    FS.mkdirTree(DATA);
    FS.mount(IDBFS, {}, DATA);
    addRunDependency('tilematch-store');
    takeStore(function () {
      FS.syncfs(true, function (err) {
        if (err) console.warn('tilematch: the stored progress could not be read: ' + err);
        removeRunDependency('tilematch-store');
      });
    });

    // Every change under the store's folder is written through to the browser's storage as soon
    // as the code that made it returns, so a closed tab loses nothing.
    var syncing = false, again = false, queued = false;
    Module['tmStoreDirty'] = false;
    function sync() {
      queued = false;
      if (instance !== 'active') return;  // never over a store this tab did not read last
      if (syncing) { again = true; return; }
      syncing = true;
      FS.syncfs(false, function (err) {
        syncing = false;
        if (err) console.warn('tilematch: the progress could not be stored: ' + err);
        if (again) { again = false; sync(); } else { Module['tmStoreDirty'] = false; stored(); }
      });
    }
    function touched(path) {
      if (typeof path !== 'string' || path.indexOf(DATA) !== 0) return;
      Module['tmStoreDirty'] = true;
      if (!queued) { queued = true; setTimeout(sync, 0); }
    }
    function wrap(name, pathOf) {
      var original = FS[name];
      FS[name] = function () {
        var result = original.apply(FS, arguments);
        touched(pathOf.apply(null, arguments));
        return result;
      };
    }
    var streamPath = function (stream) { return stream && stream.path; };
    wrap('write', streamPath);
    wrap('close', streamPath);
    wrap('ftruncate', function (fd) { var s = FS.getStream(fd); return s && s.path; });
    wrap('truncate', function (p) { return typeof p === 'string' ? p : null; });
    wrap('unlink', function (p) { return p; });
    wrap('rename', function (from, to) { return to; });
    wrap('mkdir', function (p) { return p; });
    wrap('rmdir', function (p) { return p; });
  });

  // After each write: once the player has accepted the privacy policy, the browser is asked (once
  // a page) to keep the store under storage pressure.
  var persistAsked = false;
  function stored() {
    if (persistAsked || !Module['calledRun'] || !navigator.storage || !navigator.storage.persist) return;
    var store = window.tilematchStore();
    if (!store || !store['Accepted'] || store['Accepted'] === '0') return;
    persistAsked = true;
    navigator.storage.persist().then(function (kept) {
      if (!kept) console.log('tilematch: the browser may clear the stored progress under storage pressure');
    });
  }
  // Quit: the game has stopped its frames; its sound stops, the store is let go once it is
  // written, and the page says the game is closed. A tap starts it again.
  Module['tmClosed'] = function () {
    closed = true;
    var ac = audioContext();
    if (ac && ac.state !== 'closed') ac.close();
    var tries = 0;
    var letGo = function () {
      // A write that keeps failing holds the store no longer than a few seconds.
      if (Module['tmStoreDirty'] && ++tries < 100) { setTimeout(letGo, 50); return; }
      instance = 'closed';
      releaseStore();
    };
    letGo();
    document.getElementById('canvas').hidden = true;
    notice('Tile Match is closed. Tap to play again.', function () { location.reload(); });
  };

  Module['postRun'] = Module['postRun'] || [];
  Module['postRun'].push(function () {
    var status = document.getElementById('status');
    if (status) status.remove();
    if (hidden) Module['_tm_page_hidden'](1);
    stored();
    // Offline play and installing: the service worker keeps this build's files, once the game
    // runs (so it does not compete with the page's own downloads).
    if ('serviceWorker' in navigator) {
      navigator.serviceWorker.register('sw.js').catch(function (e) {
        console.warn('tilematch: no offline copy: ' + e);
      });
    }
  });

  function text(ptr) {
    if (!ptr) return '';
    var s = UTF8ToString(ptr);
    _free(ptr);
    return s;
  }
  // What the game shows, as --state writes it; null until the game runs.
  // With it, "audio" ("running", "suspended" or "off") and "instance" ("active"; "elsewhere" in a
  // tab that waits for the store, which has no game state yet; "closed" after quitting).
  window.tilematchState = function () {
    var state;
    if (Module['calledRun']) state = JSON.parse(text(Module['_tm_page_state']()));
    else if (instance === 'elsewhere') state = {};
    else return null;
    state['audio'] = audioState();
    state['instance'] = instance;
    return state;
  };
  // The stored preferences, key to value text, as the "prefs" command lists them.
  window.tilematchStore = function () {
    if (!Module['calledRun']) return null;
    return JSON.parse(text(Module['_tm_page_store']()));
  };
  // When the page first showed a picture, in ms from the start of the navigation.
  window.tilematchFirstFrame = function () { return Module['tmFirstFrame'] || null; };
  // The active objects of that name, as rectangles in CSS pixels.
  window.tilematchObjects = function (name) {
    if (!Module['calledRun']) return [];
    var n = lengthBytesUTF8(name) + 1, p = _malloc(n);
    stringToUTF8(name, p, n);
    var out = JSON.parse(text(Module['_tm_page_objects'](p)));
    _free(p);
    return out;
  };
  // The characters texts asked full faces for, as "U+3105" or "U+3105 bold", each "fetching",
  // "loaded" (its face is in place and no text missed it since) or "missing".
  window.tilematchFaces = function () {
    var F = Module['tmFaces'];
    return F ? JSON.parse(JSON.stringify(F.chars)) : {};
  };
  // True once every change to the store has reached the browser's storage.
  window.tilematchStoreSynced = function () { return !Module['tmStoreDirty']; };

  // Back (the button or the phone's gesture) is the game's back key: the page keeps one entry
  // of its own on the history, and each Back spends it and puts it back.
  history.replaceState({ tilematch: 'base' }, '');
  history.pushState({ tilematch: 'game' }, '');
  window.addEventListener('popstate', function () {
    history.pushState({ tilematch: 'game' }, '');
    if (Module['calledRun'] && !closed) Module['_tm_page_back']();
  });
})();
