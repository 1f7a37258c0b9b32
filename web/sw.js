// Quillfen's service worker: it keeps one version of the whole site so the game starts and
// plays with the network off. The build writes the version and the file list; every file
// but the page has a content-hashed name, so a new version is a new set of names.
'use strict';
const VERSION = '{{version}}';
const FILES = {{files}};
const CACHE = 'quillfen-' + VERSION;

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES)));
});

// The first version takes the open page at once; a later one waits until the pages of
// the version before are closed, then removes that version's files.
self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys().then((names) => Promise.all(
    names.filter((name) => name.startsWith('quillfen-') && name !== CACHE).map((name) => caches.delete(name)),
  )).then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  // The page comes from this version's cache, so it always names files this version has.
  const wanted = request.mode === 'navigate' ? './' : request;
  event.respondWith(caches.open(CACHE).then((cache) => cache.match(wanted, { ignoreSearch: request.mode === 'navigate' }))
    .then((hit) => hit || fetch(request)));
});
