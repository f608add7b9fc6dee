// SPDX-License-Identifier: GPL-2.0-or-later
// The visitor's own screens and the chart in the browser's storage, through
// what goes wrong with them: screens without a first one, files too large to
// read or not readable at all, a tab reloaded at the chart, the site's data
// cleared during a game or its deletion held up by another tab.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const crypto = require('node:crypto');
const fs = require('node:fs');
const path = require('node:path');
const t = require('./support.js');

const web = t.pageSession();


// A set of n empty screens, told apart from other sets by its time limit.
function emptySet(n, limit) {
    const screen = t.emptyScreen().replace('1,0,100', '1,0,' + limit);
    return t.ownScreens(Array.from({ length: n }, (_, i) => ['screen' + (i + 1) + '.asc', screen, true]));
}

// The set's name as the game's recordings give it: SHA-256 over its screens
// in turn, each as its length in 8 bytes, least significant first, then its
// bytes.
function digestOf(files) {
    const hash = crypto.createHash('sha256');
    for (let n = 1; ; ++n) {
        const file = files.find((f) => path.basename(f) === 'screen' + n + '.asc');
        if (!file) break;
        const bytes = fs.readFileSync(file);
        const length = Buffer.alloc(8);
        length.writeBigUInt64LE(BigInt(bytes.length));
        hash.update(length).update(bytes);
    }
    return hash.digest('hex');
}

// The chart the page gives with Download chart, as text.
async function downloadedChart(page, button = '#download-chart') {
    const [download] = await Promise.all([page.waitForEvent('download'), page.click(button)]);
    assert.equal(download.suggestedFilename(), 'highscr.dat');
    return fs.readFileSync(await download.path(), 'latin1');
}

// The names of the files the site keeps in the browser's storage.
function storedFiles(page) {
    return page.evaluate(() => new Promise((resolve, reject) => {
        const open = indexedDB.open('/store');
        open.onerror = () => reject(open.error);
        open.onsuccess = () => {
            const db = open.result;
            const keys = db.transaction('FILE_DATA').objectStore('FILE_DATA').getAllKeys();
            keys.onsuccess = () => { db.close(); resolve(keys.result); };
        };
    }));
}

test('files without a screen1.asc are refused as garvolk --here refuses a folder', async () => {
    const page = await web.openPage();
    for (const names of [['my.asc'], ['screen2.asc', 'Screen1.asc']]) {
        const files = t.ownScreens(names.map((name) => [name, t.emptyScreen(), true]));
        const before = await page.evaluate(() => window.gamePage.started);
        await page.locator('#open-screens').setInputFiles(files);
        await t.untilMessage(page, /no screen1\.asc, so the game would be over at once/);
        // Nothing is played: the shipped game still asks its question.
        assert.equal(await page.evaluate(() => window.gamePage.started), before);
        assert.equal(await page.evaluate(() => window.gamePage.ended), null);
        await t.untilScreenHas(page, t.question);
    }
    assert.deepEqual(page.errors, []);
    await page.close();
});

test('of a large screen file the game is handed what it may read, and an unreadable one is named', async () => {
    const [first] = emptySet(1, 101);
    const folder = path.dirname(first);
    // 1.5 GB that take no room on the disk.
    const large = path.join(folder, 'screen2.asc');
    fs.closeSync(fs.openSync(large, 'w'));
    fs.truncateSync(large, 1536 * 1024 * 1024);
    const page = await web.openPage();
    await t.openOwn(page, [first, large]);
    const handed = new Map(await page.evaluate(() => window.gamePage.handed));
    assert.equal(handed.get('screen2.asc'), 1024 * 1024 + 1);
    assert.equal(handed.get('screen1.asc'), fs.statSync(first).size);
    // The second screen reads on past what the game may read, as natively.
    await t.press(page, 'n', 'Enter');
    const end = await t.ended(page);
    assert.equal(end.status, 1);
    assert.match(end.message, /error 7: Out of memory in screen 2 \(screen2\.asc\)/);
    await page.close();

    // A file the browser cannot read at all, as one changed on the disk
    // since it was chosen.
    const refusing = await web.browser.newPage();
    await refusing.addInitScript(() => {
        const slice = File.prototype.slice;
        File.prototype.slice = function (...args) {
            if (this.name !== 'screen2.asc') return slice.apply(this, args);
            return { arrayBuffer: () => Promise.reject(new DOMException('gone', 'NotReadableError')) };
        };
    });
    await refusing.goto(web.server.url);
    await t.untilScreenHas(refusing, t.question);
    const before = await refusing.evaluate(() => window.gamePage.started);
    await refusing.locator('#open-screens').setInputFiles([first, large]);
    await t.untilMessage(refusing, /screen2\.asc cannot be read \(NotReadableError\), so nothing was played/);
    assert.equal(await refusing.evaluate(() => window.gamePage.started), before);
    await refusing.close();
    fs.rmSync(folder, { recursive: true, force: true });
});

test('each set of screens keeps a chart of its own, named by its digest', async () => {
    const setA = emptySet(2, 102);
    const setB = emptySet(3, 102);
    const page = await web.openPage();
    await t.playToChart(page, setA, 'Anna Apple');
    assert.ok((await storedFiles(page)).includes('/store/' + digestOf(setA) + '/highscr.dat'));
    await t.playToChart(page, setB, 'Bert Bell');
    const chartB = await downloadedChart(page);
    assert.match(chartB, /"Bert Bell"/);
    assert.doesNotMatch(chartB, /Anna Apple/);
    await page.close();
    // A page that is no secure context names the set with the digest the
    // site carries: the same chart.
    const plain = await web.browser.newPage();
    await plain.addInitScript(() => Object.defineProperty(window, 'isSecureContext', { value: false }));
    await plain.goto(web.server.url);
    await t.untilScreenHas(plain, t.question);
    await t.openOwn(plain, setA);
    const chartA = await downloadedChart(plain);
    assert.match(chartA, /"Anna Apple"/);
    assert.doesNotMatch(chartA, /Bert Bell/);
    assert.deepEqual(plain.errors || [], []);
    await plain.close();
});

test('a set is named by the digest the game\'s recordings give it, in any page', async () => {
    const shipped = fs.readdirSync(path.join(t.build, 'play')).filter((n) => /^screen\d+\.asc$/.test(n))
        .map((n) => path.join(t.build, 'play', n));
    // The test vectors of the recordings' guide: one screen holding abc, and
    // the shipped screens.
    const guide = fs.readFileSync(path.join(t.source, 'docs', 'recordings.md'), 'utf8')
        .replace(/\s+/g, ' ');
    const vector = (words) => guide.match(new RegExp(words + ' is `([0-9a-f]{64})`'))[1];
    const sets = [
        [t.ownScreens([['screen1.asc', 'abc', false]]), vector('one screen holding `abc`')],
        [shipped, vector('the digest of the shipped screens')],
    ];
    for (const secure of [true, false]) {
        const page = await web.browser.newPage();
        if (!secure) {
            await page.addInitScript(() =>
                Object.defineProperty(window, 'isSecureContext', { value: false }));
        }
        await page.goto(web.server.url);
        await t.untilScreenHas(page, t.question);
        for (const [files, digest] of sets) {
            await t.openOwn(page, files);
            await t.until(page, 'the set\'s folder ' + digest, async (p) =>
                (await storedFiles(p)).includes('/store/' + digest + '/highscr.dat'));
        }
        await page.close();
    }
});

test('the chart all own screens shared before is kept and offered for download', async () => {
    const shared = '"Old Olga",999\r\n"",0\r\n"",0\r\n';
    const page = await web.openPage();
    assert.equal(await page.locator('#download-shared-chart').isVisible(), false);
    // The storage as the page left it when every set shared one chart.
    await page.evaluate((text) => new Promise((resolve, reject) => {
        const open = indexedDB.open('/store');
        open.onerror = () => reject(open.error);
        open.onsuccess = () => {
            const db = open.result;
            const files = db.transaction('FILE_DATA', 'readwrite');
            const store = files.objectStore('FILE_DATA');
            store.put({ timestamp: new Date(), mode: 0o40777 }, '/store/own');
            store.put({ timestamp: new Date(), mode: 0o100666,
                        contents: new TextEncoder().encode(text) }, '/store/own/highscr.dat');
            files.oncomplete = () => { db.close(); resolve(); };
        };
    }), shared);
    await page.reload();
    await t.untilScreenHas(page, t.question);
    await t.until(page, 'the shared chart offered',
        (p) => p.locator('#download-shared-chart').isVisible());
    assert.equal(await downloadedChart(page, '#download-shared-chart'), shared);
    // A set of own screens plays on a chart of its own, not on that one.
    await t.openOwn(page, emptySet(1, 103));
    assert.doesNotMatch(await downloadedChart(page), /Old Olga/);
    await page.close();
});

test('a name typed is kept through a reload or a closed tab at the chart', async () => {
    for (const [how, limit] of [['reload', 104], ['close', 105]]) {
        const set = emptySet(2, limit);
        let page = await web.openPage();
        await t.playToChart(page, set, 'Kept');
        if (how === 'reload') {
            await page.reload();
            await t.untilScreenHas(page, t.question);
        } else {
            await page.close();
            page = await web.openPage();
        }
        await t.openOwn(page, set);
        assert.match(await downloadedChart(page), /"Kept",/, how);
        await page.close();
    }
});

test('site data cleared during a game: the save opens the storage again', async () => {
    const set = emptySet(2, 106);
    const page = await web.openPage();
    await t.playToChart(page, set, 'Clea Cleared', async () => {
        const cdp = await page.context().newCDPSession(page);
        await cdp.send('Storage.clearDataForOrigin',
            { origin: web.server.url.replace(/\/$/, ''), storageTypes: 'all' });
    });
    assert.doesNotMatch(await t.pastChart(page), /Disk full|error/i);
    assert.ok((await storedFiles(page)).includes('/store/' + digestOf(set) + '/highscr.dat'));
    await page.reload();
    await t.untilScreenHas(page, t.question);
    await t.openOwn(page, set);
    assert.match(await downloadedChart(page), /"Clea Cleared",/);
    await page.close();
});

test('a deletion of the storage held up by another tab: the page says so and plays', async () => {
    // A tab of the site that holds the storage open, as a page that never
    // lets its connection go, and asks for the site's data to be deleted.
    const holder = await web.browser.newPage();
    await holder.goto(web.server.url + 'style.css');
    await holder.evaluate(() => new Promise((resolve) => {
        const open = indexedDB.open('/store');
        open.onsuccess = () => {
            window.held = open.result;
            const deletion = indexedDB.deleteDatabase('/store');
            deletion.onblocked = () => resolve();
        };
    }));
    const page = await web.browser.newPage();
    await page.goto(web.server.url);
    await t.untilMessage(page, /waits for a deletion of its data, which another tab of the site holds up/);
    await t.untilScreenHas(page, t.question);
    // It plays with the chart in memory, and saves without a fault.
    await t.playToChart(page, emptySet(2, 107), 'Mem Ory');
    assert.match(await t.screenText(page), /Mem Ory/);
    assert.doesNotMatch(await t.pastChart(page), /Disk full|error/i);
    await holder.close();
    await page.close();
});
