// The page's side of the game: options from the address, the store's folder kept in the
// browser's storage, the Back button as the game's back key, and what scripts may read.
(function () {
  // The store's folder: where the game keeps its data with HOME=/home/web_user.
  var DATA = '/home/web_user/.local/share/tilematch';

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
    FS.syncfs(true, function (err) {
      if (err) console.warn('tilematch: the stored progress could not be read: ' + err);
      removeRunDependency('tilematch-store');
    });

    // Every change under the store's folder is written through to the browser's storage as soon
    // as the code that made it returns, so a closed tab loses nothing.
    var syncing = false, again = false, queued = false;
    Module['tmStoreDirty'] = false;
    function sync() {
      queued = false;
      if (syncing) { again = true; return; }
      syncing = true;
      FS.syncfs(false, function (err) {
        syncing = false;
        if (err) console.warn('tilematch: the progress could not be stored: ' + err);
        if (again) { again = false; sync(); } else { Module['tmStoreDirty'] = false; }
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

  Module['postRun'] = Module['postRun'] || [];
  Module['postRun'].push(function () {
    var status = document.getElementById('status');
    if (status) status.remove();
  });

  function text(ptr) {
    if (!ptr) return '';
    var s = UTF8ToString(ptr);
    _free(ptr);
    return s;
  }
  // What the game shows, as --state writes it; null until the game runs.
  window.tilematchState = function () {
    if (!Module['calledRun']) return null;
    return JSON.parse(text(Module['_tm_page_state']()));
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
    if (Module['calledRun']) Module['_tm_page_back']();
  });
})();
