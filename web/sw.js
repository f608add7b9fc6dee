// SPDX-License-Identifier: GPL-2.0-or-later
// The page's copy of the whole site, for play without the network: one cache
// for each build, named by the digest of the build's files, filled whole
// before it is used and never mixed with another build's files. `make web`
// writes the digest and the files with their SHA-256 into this worker.
'use strict';
const build = '@SITE_DIGEST@';
const files = @SITE_FILES@;
const cacheName = 'garvolk-' + build;
// The shared chart's server answers these itself, whatever the cache holds.
const networkOnly = ['api/', 'runs/'];

function hex(buffer) {
    return Array.from(new Uint8Array(buffer), (b) => b.toString(16).padStart(2, '0')).join('');
}

// A file of this build: taken from the browser's own cache where it is the
// build's (the page has just fetched it), from the server otherwise, and
// refused unless its bytes are the build's, so a server that moved on to a
// newer build meanwhile leaves this one uninstalled instead of mixed.
async function fetchOfBuild(name) {
    for (const mode of ['force-cache', 'reload']) {
        const response = await fetch(name, { cache: mode });
        if (!response.ok) continue;
        const bytes = await response.clone().arrayBuffer();
        if (hex(await crypto.subtle.digest('SHA-256', bytes)) === files[name]) return response;
    }
    throw new Error(name + ' is not the file of build ' + build);
}

self.addEventListener('install', (event) => {
    event.waitUntil((async () => {
        const responses = await Promise.all(Object.keys(files).map(async (name) =>
            [name, await fetchOfBuild(name)]));
        const cache = await caches.open(cacheName);
        try {
            await Promise.all(responses.map(([name, response]) => cache.put(name, response)));
        } catch (e) {
            // A storage too full for the whole build keeps none of it.
            await caches.delete(cacheName);
            throw e;
        }
    })());
});

// Once this build is complete and in use, the builds before it go.
self.addEventListener('activate', (event) => {
    event.waitUntil(caches.keys().then((names) => Promise.all(names
        .filter((name) => name.startsWith('garvolk-') && name !== cacheName)
        .map((name) => caches.delete(name)))));
});

self.addEventListener('fetch', (event) => {
    const request = event.request;
    if (request.method !== 'GET' || !request.url.startsWith(self.registration.scope)) return;
    let name = new URL(request.url).pathname.slice(new URL(self.registration.scope).pathname.length);
    if (networkOnly.some((prefix) => name.startsWith(prefix))) return;
    if (name === '' || name.endsWith('/')) name += 'index.html';
    if (!(name in files)) return;
    event.respondWith(caches.open(cacheName)
        .then((cache) => cache.match(name))
        .then((kept) => kept || fetch(request)));
});
