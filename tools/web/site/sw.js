// The game's service worker: it keeps a copy of the whole site, so that a later visit starts
// and plays without a network. tools/web.sh writes in the site's files and a version made from
// their contents: a site built anew is a new version, fetched whole on the next visit, and the
// copies of older versions are dropped once it takes over.
'use strict';
const VERSION = '@VERSION@';
const FILES = @FILES@;
const CACHE = 'globbolino-' + VERSION;

self.addEventListener('install', event => {
  event.waitUntil(caches.open(CACHE)
    // Asked again of the server rather than taken blindly from the browser's cache, where the
    // page's first visit has just put the largest files: an unchanged one costs a short answer.
    .then(cache => cache.addAll(FILES.map(file => new Request(file, { cache: 'no-cache' }))))
    .then(() => self.skipWaiting()));
});

self.addEventListener('activate', event => {
  event.waitUntil(caches.keys()
    .then(names => Promise.all(names.filter(name => name.startsWith('globbolino-') && name !== CACHE)
                                    .map(name => caches.delete(name))))
    .then(() => self.clients.claim()));
});

// The site's own files come from the copy (the page's address with ?lang= is the page);
// anything else from the network.
self.addEventListener('fetch', event => {
  if (event.request.method !== 'GET') return;
  event.respondWith(caches.open(CACHE)
    .then(cache => cache.match(event.request, { ignoreSearch: true }))
    .then(kept => kept || fetch(event.request)));
});
