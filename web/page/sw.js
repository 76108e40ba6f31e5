// SPDX-License-Identifier: MIT
// Keeps the page's files in the browser once it has been visited, so that it opens and
// works without a network. A new version of the page comes with a new cache name; the old
// cache is removed once the new one is complete.

const CacheName = "pelk-unversioned";
const Files = ["./", "index.html"];

self.addEventListener("install", (event) => {
    event.waitUntil(caches.open(CacheName).then((cache) => cache.addAll(Files)).then(() => self.skipWaiting()));
});

self.addEventListener("activate", (event) => {
    event.waitUntil(caches.keys()
        .then((names) => Promise.all(names.filter((name) => name.startsWith("pelk-") && name !== CacheName)
            .map((name) => caches.delete(name))))
        .then(() => self.clients.claim()));
});

// The page's own files from the cache; anything else (there is nothing else) from the network.
self.addEventListener("fetch", (event) => {
    if (event.request.method !== "GET")
        return;
    event.respondWith(caches.open(CacheName)
        .then((cache) => cache.match(event.request, { ignoreSearch: true }))
        .then((cached) => cached ?? fetch(event.request)));
});
