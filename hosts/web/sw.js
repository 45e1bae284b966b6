// The page's service worker, made for one build of the site (the build writes its name here and
// into the page): that build's files are kept in a cache named after it from the first visit on,
// so that the page plays offline. The page asks for its program and wasm by its build's name,
// so that they always come from the page's own build: this build's from its cache, another's
// (a newer page, before its worker takes over) from the network only. The page and its images
// come from the network first, so that a new build is seen at once, else from the cache.
'use strict';
const Build = '@BUILD@';
const Kept = 'bowaluret-' + Build;
const Pages = ['./', 'index.html'];
const Files = [...Pages, 'index.js?build=' + Build, 'index.wasm?build=' + Build,
  'manifest.webmanifest', 'favicon.png', 'icon-192.png', 'icon-512.png', 'poster.png'];

// The files as the server has them now, past the browser's own cache. A page of another build
// means that the server changed meanwhile: the worker is not installed, and the browser tries
// again at a later visit.
async function keepBuild() {
  const cache = await caches.open(Kept);
  try {
    await cache.addAll(Files.map((file) => new Request(file, { cache: 'reload' })));
    for (const page of Pages) {
      if (!(await (await cache.match(page)).text()).includes(Build)) {
        throw new Error('the site changed while its files were kept');
      }
    }
  } catch (error) {
    await caches.delete(Kept);
    throw error;
  }
  await self.skipWaiting();
}
self.addEventListener('install', (event) => event.waitUntil(keepBuild()));

// The caches of other builds go.
async function takeOver() {
  for (const name of await caches.keys()) {
    if (name !== Kept && /^bowaluret(-|$)/.test(name)) await caches.delete(name);
  }
  await self.clients.claim();
}
self.addEventListener('activate', (event) => event.waitUntil(takeOver()));

self.addEventListener('fetch', (event) => {
  const request = event.request;
  const address = new URL(request.url);
  if (request.method !== 'GET' || address.origin !== location.origin) return;
  const build = address.searchParams.get('build');
  if (build === Build) {
    event.respondWith(caches.open(Kept).then((cache) => cache.match(request))
      .then((kept) => kept || fetch(request)));
  } else if (build === null) {
    // The page at any address parameters is the one page.
    event.respondWith(fetch(request, { cache: 'no-cache' }).catch(() => caches.open(Kept)
      .then((cache) => cache.match(request, { ignoreSearch: true }))
      .then((kept) => kept || Response.error())));
  }
});
