// The page's offline copy: one cache per build, filled with the build's files when the worker is
// installed, and with each full face the page fetches when a text first needs it. A new build's
// worker waits until no page of the old one is open (the next start), then drops older caches.
'use strict';
var BUILD = '{{{ BUILD }}}';
var CACHE = 'tilematch-' + BUILD;
var FILES = {{{ FILES }}};

self.addEventListener('install', function (event) {
  event.waitUntil(caches.open(CACHE).then(function (cache) {
    // Fresh from the server, never from the browser's own cache of an older build.
    return cache.addAll(FILES.map(function (f) { return new Request(f, { cache: 'reload' }); }));
  }));
});

self.addEventListener('activate', function (event) {
  event.waitUntil(caches.keys().then(function (keys) {
    return Promise.all(keys.filter(function (k) { return k.indexOf('tilematch-') === 0 && k !== CACHE; })
      .map(function (k) { return caches.delete(k); }));
  }).then(function () { return self.clients.claim(); }));
});

self.addEventListener('fetch', function (event) {
  var request = event.request;
  var url = new URL(request.url);
  if (request.method !== 'GET' || url.origin !== self.location.origin) return;
  // The page's address carries the game's options: any address of the page is the page.
  var page = request.mode === 'navigate';
  event.respondWith(caches.open(CACHE).then(function (cache) {
    return cache.match(request, { ignoreSearch: page }).then(function (hit) {
      if (hit) return hit;
      return fetch(request).then(function (response) {
        if (response.ok && url.pathname.indexOf('/fonts/') >= 0) cache.put(request, response.clone());
        return response;
      });
    });
  }));
});
