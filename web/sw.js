// The offline copy. Installing keeps only the page's own small files, so the worker is ready at
// once; the game's three big files (script, WebAssembly, packed assets) are kept as the page
// downloads them through the worker, so a first visit downloads them once, not twice. Later visits
// are served from the copy, so the game starts with no connection. A new build has a new cache
// name: its files are fetched afresh and the old cache is dropped.
'use strict';
const CACHE = 'stompville-@BUILD@';
const SHELL = ['./', 'index.html', 'page.js', 'manifest.webmanifest', 'icon.svg', 'picture.png'];
const GAME = ['stompville.js', 'stompville.wasm', 'stompville.data'];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(SHELL)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((n) => n.startsWith('stompville-') && n !== CACHE).map((n) => caches.delete(n))))
    .then(() => self.clients.claim()));
});

// The file's name inside the worker's folder, or '' for anything that is not one of the game's.
function gameFile(url) {
  const base = new URL('./', self.location.href).href;
  if (!url.href.startsWith(base)) return '';
  const name = url.pathname.slice(new URL(base).pathname.length);
  return GAME.includes(name) ? name : '';
}

self.addEventListener('fetch', (event) => {
  const request = event.request;
  const url = new URL(request.url);
  if (request.method !== 'GET' || url.origin !== self.location.origin) return;
  const name = gameFile(url);
  // The page's query (?autoplay=1...) is for the game, not a different file.
  event.respondWith(caches.open(CACHE).then((cache) => cache.match(request, {ignoreSearch: true}).then((hit) => {
    if (hit) return hit;
    return fetch(request).then((response) => {
      // A game file that arrived whole is kept for the next visit (the worker stays up until it is stored).
      if (name && response.status === 200) event.waitUntil(cache.put(name, response.clone()).catch(() => {}));
      return response;
    });
  })));
});
