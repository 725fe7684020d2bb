// Keeps the page's files so the game opens and plays offline once loaded.
// The build writes its version here: a new build is a new cache, and the old
// one is dropped when the new worker takes over.
'use strict';
const VERSION = '@BRICKWAY_WEB_VERSION@';
const CACHE = 'brickway-' + VERSION;
const FILES = ['./', 'index.html', 'main.js', 'brickway.js', 'brickway.wasm', 'brickway.data',
               'manifest.webmanifest', 'icon.svg', 'icon-192.png', 'icon-512.png', 'icon-maskable-192.png',
               'icon-maskable-512.png'];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((keys) => Promise.all(keys.filter((k) => k.startsWith('brickway-') && k !== CACHE).map((k) => caches.delete(k))))
    .then(() => self.clients.claim()));
});

// The cache first (the files of one version never change), the network for
// anything else. A query string is the game's command line, not another file.
self.addEventListener('fetch', (event) => {
  if (event.request.method !== 'GET') return;
  event.respondWith(caches.open(CACHE)
    .then((cache) => cache.match(event.request, { ignoreSearch: true }))
    .then((hit) => hit || fetch(event.request)));
});
