// SPDX-License-Identifier: GPL-2.0-or-later
// The site kept in the browser: after a first visit the page loads and plays
// with the server gone; a new build is taken whole on a later visit, and a
// half-copied one never; the manifest and its icons make it installable; and
// `make web-serve` sends the precompressed copies as they are.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const http = require('node:http');
const os = require('node:os');
const path = require('node:path');
const zlib = require('node:zlib');
const { execFileSync } = require('node:child_process');
const t = require('./support.js');

const source = path.resolve(__dirname, '../..');

// A copy of the site of its own, which a test may change as a new build.
function siteCopy() {
    const copy = fs.mkdtempSync(path.join(os.tmpdir(), 'garvolk-site-'));
    fs.cpSync(t.site, copy, { recursive: true });
    return copy;
}

// A new build in the copy: site.js (and style.css) changed, the worker sealed
// anew as `make web` seals it.
function newBuild(copy) {
    fs.appendFileSync(path.join(copy, 'site.js'), '\nwindow.siteMark = \'second\';\n');
    fs.appendFileSync(path.join(copy, 'style.css'), '\nbody { --mark: second; }\n');
    execFileSync('cmake', ['-DSITE=' + copy, '-DTEMPLATE=' + path.join(source, 'web', 'sw.js'),
        '-P', path.join(source, 'cmake', 'WebSeal.cmake')]);
}

function offlineState(page) {
    return page.evaluate(() => window.gamePage.offline);
}

// Opens the site and waits for the program's question.
async function visit(context, url) {
    const page = t.watchErrors(await context.newPage());
    await page.goto(url);
    await t.untilScreenHas(page, t.question);
    return page;
}

// The cache names the site's worker keeps, seen from a page of the site.
function caches(page) {
    return page.evaluate(() => window.caches.keys());
}

test('after a first visit the game loads and plays with the server gone', async () => {
    const browser = await t.launch();
    const server = await t.serve();
    const first = await visit(browser, server.url);
    await t.until(first, 'the site kept', async (p) => (await offlineState(p)) === 'kept');
    assert.match(await first.locator('#site-state').textContent(), /kept in this browser/);
    // The server stops: nothing answers on its port.
    server.closeAllConnections();
    await new Promise((resolve) => server.close(resolve));
    await first.reload();
    await t.untilScreenHas(first, t.question);
    assert.equal(await offlineState(first), 'cached');
    assert.match(await first.locator('#site-state').textContent(), /this browser's copy/);
    await t.press(first, 'n', 'Enter');
    await t.untilScreenHas(first, 'Screen number:');
    // The shared chart's addresses go to the network, never to the copy.
    const asked = await first.evaluate(() => fetch('api/runs').then(() => 'answered', () => 'no network'));
    assert.equal(asked, 'no network');
    assert.deepEqual(first.errors.filter((e) => !/Failed to load resource|ERR_CONNECTION_REFUSED/.test(e)), []);
    await first.close();
    await browser.close();
});

test('a new build is taken whole on a later visit, and a half-copied one never', async () => {
    const cases = [
        { name: 'whole', half: false, taken: true },
        { name: 'half-copied', half: true, taken: false },
    ];
    for (const c of cases) {
        const copy = siteCopy();
        const server = await t.serve(copy);
        const browser = await t.launch();
        const page = await visit(browser, server.url);
        await t.until(page, 'the site kept', async (p) => (await offlineState(p)) === 'kept');
        const oldCaches = await caches(page);
        assert.equal(oldCaches.length, 1);
        const oldSite = fs.readFileSync(path.join(copy, 'site.js'));
        newBuild(copy);
        // A server caught half-way through a copy: the new worker, an old site.js.
        if (c.half) fs.writeFileSync(path.join(copy, 'site.js'), oldSite);
        await page.reload();
        await t.untilScreenHas(page, t.question);
        // This visit plays the build it started with, whole.
        assert.equal(await page.evaluate(() => window.siteMark), undefined, c.name);
        if (c.taken) {
            await t.until(page, 'the new version fetched',
                async (p) => (await offlineState(p)) === 'update');
            assert.match(await page.locator('#site-state').textContent(), /new version/);
        } else {
            // The worker that failed to install is gone, and the old one stays.
            await t.until(page, 'the new worker given up', (p) => p.evaluate(async () => {
                const r = await navigator.serviceWorker.getRegistration();
                return r && !r.installing && !r.waiting;
            }));
        }
        // Every tab closed, then opened again: the next visit.
        await page.close();
        let next = null;
        for (let visitCount = 0; visitCount < 5; ++visitCount) {
            next = await visit(browser, server.url);
            const mark = await next.evaluate(() => window.siteMark);
            if (!c.taken || mark === 'second') break;
            await next.close();
        }
        const seen = await next.evaluate(() => [window.siteMark,
            getComputedStyle(document.body).getPropertyValue('--mark').trim()]);
        assert.deepEqual(seen, c.taken ? ['second', 'second'] : [undefined, ''], c.name);
        // One build's cache, and only one.
        const kept = await caches(next);
        assert.equal(kept.length, 1, c.name);
        assert.equal(kept[0] === oldCaches[0], !c.taken, c.name);
        assert.deepEqual(next.errors, [], c.name);
        await next.close();
        await browser.close();
        server.close();
    }
});

test('the page is installable, with the game\'s own icon', async () => {
    const manifest = JSON.parse(fs.readFileSync(path.join(t.site, 'manifest.webmanifest'), 'utf8'));
    assert.equal(manifest.display, 'standalone');
    assert.equal(manifest.orientation, 'landscape');
    const icons = manifest.icons.map((i) => i.sizes);
    assert.deepEqual(icons, ['192x192', '512x512']);
    const server = await t.serve();
    const browser = await t.launch();
    const page = await visit(browser, server.url);
    const cdp = await page.context().newCDPSession(page);
    const { errors } = await cdp.send('Page.getAppManifest');
    assert.deepEqual(errors, []);
    // The page's icon is the one drawn from the sprite sheet: a PNG of its size.
    const href = await page.locator('link[rel=icon]').getAttribute('href');
    const png = fs.readFileSync(path.join(t.site, href));
    assert.equal(png.readUInt32BE(16), 192);
    assert.deepEqual(page.errors, []);
    await browser.close();
    server.close();
});

// Fetches a path from the server, as a browser that takes gzip or not.
function get(url, gzip = true) {
    const headers = gzip ? { 'Accept-Encoding': 'gzip, deflate, br' } : {};
    return new Promise((resolve, reject) => http.get(url, { headers: headers },
        (response) => {
            const parts = [];
            response.on('data', (d) => parts.push(d));
            response.on('end', () => resolve({ headers: response.headers, body: Buffer.concat(parts) }));
        }).on('error', reject));
}

test('make web-serve sends each file\'s compressed copy with its encoding', async () => {
    const server = await t.webServe();
    const url = server.url;
    try {
        const cases = [['', 'index.html', 'text/html'], ['game.wasm', 'game.wasm', 'application/wasm'],
            ['site.js', 'site.js', 'text/javascript'],
            ['manifest.webmanifest', 'manifest.webmanifest', 'application/manifest+json'],
            ['play/sprite.grf', 'play/sprite.grf', 'application/octet-stream']];
        for (const [asked, file, type] of cases) {
            const { headers, body } = await get(url + asked);
            assert.equal(headers['content-encoding'], 'gzip', asked);
            assert.ok(headers['content-type'].startsWith(type), asked + ': ' + headers['content-type']);
            assert.deepEqual(zlib.gunzipSync(body), fs.readFileSync(path.join(t.site, file)), asked);
            // One that takes no gzip has the file as it is.
            const plain = await get(url + asked, false);
            assert.equal(plain.headers['content-encoding'], undefined, asked);
            assert.deepEqual(plain.body, fs.readFileSync(path.join(t.site, file)), asked);
        }
        // The page plays from it.
        const browser = await t.launch();
        const page = await visit(browser, url);
        assert.deepEqual(page.errors, []);
        await browser.close();
    } finally {
        server.close();
    }
});

test('a page served without a secure context plays, and says once it keeps no copy', async () => {
    const server = await t.serve();
    const browser = await t.launch();
    const page = t.watchErrors(await browser.newPage());
    await page.addInitScript(() => {
        Object.defineProperty(window, 'isSecureContext', { value: false, configurable: true });
    });
    const said = [];
    for (let visitCount = 0; visitCount < 2; ++visitCount) {
        await page.goto(server.url);
        await t.untilScreenHas(page, t.question);
        said.push(await page.locator('#site-state').textContent());
    }
    assert.match(said[0], /plain HTTP .* needs the network each time/);
    assert.equal(said[1], '');
    assert.equal(await page.evaluate(() => navigator.serviceWorker.getRegistration()), undefined);
    assert.deepEqual(page.errors, []);
    await browser.close();
    server.close();
});

test('a site the browser cannot copy whole plays on, and says it needs the network', async () => {
    const copy = siteCopy();
    // A host that does not serve one of the site's files.
    fs.rmSync(path.join(copy, 'icon-512.png'));
    const server = await t.serve(copy);
    const browser = await t.launch();
    const page = await visit(browser, server.url);
    await t.until(page, 'the copy given up', async (p) =>
        /could not keep a copy of the game/.test(await p.locator('#site-state').textContent()));
    assert.deepEqual(await caches(page), []);
    await t.press(page, 'n', 'Enter');
    await t.untilScreenHas(page, 'Screen number:');
    await browser.close();
    server.close();
});
