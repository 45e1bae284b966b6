// The page's service worker: the site's files are kept from the first visit on, so that the page
// plays offline. Online, the network's copy is taken first, and kept for the next time.
'use strict';
const Kept = 'bowaluret';
const Files = ['./', 'index.html', 'index.js', 'index.wasm', 'manifest.webmanifest', 'favicon.png',
  'icon-192.png', 'icon-512.png', 'poster.png'];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(Kept).then((cache) => cache.addAll(Files))
    .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => event.waitUntil(self.clients.claim()));

self.addEventListener('fetch', (event) => {
  const request = event.request;
  const address = new URL(request.url);
  if (request.method !== 'GET' || address.origin !== location.origin) return;
  event.respondWith(fetch(request).then((response) => {
    // The page at any address parameters is the one page, kept once.
    if (response.ok && address.search === '') {
      const copy = response.clone();
      caches.open(Kept).then((cache) => cache.put(request, copy));
    }
    return response;
  }).catch(() => caches.match(request, { ignoreSearch: true })
    .then((kept) => kept || Response.error())));
});
