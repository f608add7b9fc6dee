// SPDX-License-Identifier: GPL-2.0-or-later
// The visitor's own screen files as the page reads them: screens without a
// first one, files too large to read or not readable at all, and the chart all
// own screens shared before, kept for download.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const t = require('./support.js');
const store = require('./storage.js');

const web = t.pageSession();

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
    const [first] = store.emptySet(1, 101);
    const folder = path.dirname(first);
    const large = path.join(folder, 'screen2.asc');
    const page = await web.openPage();
    // 1.5 GB and 3 GB, which take no room on the disk.
    for (const mib of [1536, 3072]) {
        fs.closeSync(fs.openSync(large, 'w'));
        fs.truncateSync(large, mib * 1024 * 1024);
        await t.openOwn(page, [first, large]);
        const handed = new Map(await page.evaluate(() => window.gamePage.handed));
        assert.equal(handed.get('screen2.asc'), 1024 * 1024 + 1);
        assert.equal(handed.get('screen1.asc'), fs.statSync(first).size);
        // The second screen reads on past what the game may read, as natively.
        await t.press(page, 'n', 'Enter');
        const end = await t.ended(page);
        assert.equal(end.status, 1);
        assert.match(end.message, /error 7: Out of memory in screen 2 \(screen2\.asc\)/);
    }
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
    assert.equal(await store.downloadedChart(page, '#download-shared-chart'), shared);
    // A set of own screens plays on a chart of its own, not on that one.
    await t.openOwn(page, store.emptySet(1, 103));
    assert.doesNotMatch(await store.downloadedChart(page), /Old Olga/);
    await page.close();
});
