// The offline copy: the first visit keeps every file of the game in the browser's cache; later
// visits are served from it (and refreshed from the network when one answers), so the game starts
// with no connection. A new build has a new cache name, and the old cache is dropped.
'use strict';
const CACHE = 'stompville-@BUILD@';
const FILES = ['./', 'index.html', 'page.js', 'stompville.js', 'stompville.wasm', 'stompville.data',
               'manifest.webmanifest', 'icon.svg', 'picture.png'];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((n) => n.startsWith('stompville-') && n !== CACHE).map((n) => caches.delete(n))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  // The page's query (?autoplay=1...) is for the game, not a different file.
  event.respondWith(caches.open(CACHE).then((cache) =>
    cache.match(request, {ignoreSearch: true}).then((hit) => hit || fetch(request))));
});
