// The page's service worker: keeps a copy of every file of the page, so the game opens without a
// connection. Online, each file comes from the server as ever (revalidated, so an unchanged file costs
// a 304) and its copy is refreshed; only when the server cannot be reached is the copy used. A new
// build is therefore seen on the first visit after it is served, never a visit later.
const CACHE = 'pulpline';
const FILES = ['./', 'index.html', 'pulpline.js', 'pulpline.wasm', 'pulpline.data', 'manifest.webmanifest',
               'icon-192.png', 'icon-512.png'];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE)
                    .then((cache) => cache.addAll(FILES.map((f) => new Request(f, { cache: 'no-cache' }))))
                    .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => event.waitUntil(self.clients.claim()));

// The copy a request stands for: the page itself for any navigation inside the scope.
function copyOf(request) {
  if (request.mode === 'navigate') return caches.match(new URL('./', self.registration.scope).href);
  return caches.match(request, { ignoreSearch: true });
}

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(fetch(request).then((response) => {
    if (response.ok && response.type === 'basic') {
      const copy = response.clone();
      const key = request.mode === 'navigate' ? new URL('./', self.registration.scope).href : request;
      event.waitUntil(caches.open(CACHE).then((cache) => cache.put(key, copy)));
    }
    return response;
  }, () => copyOf(request).then((copy) => copy || Response.error())));
});
