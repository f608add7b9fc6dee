// SPDX-License-Identifier: GPL-2.0-or-later
// The browser's storage taken away during play: the site's data cleared
// during a game, or deleted by another tab, which a tab of the game lets
// through and another page may hold up.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const t = require('./support.js');
const store = require('./storage.js');

const web = t.pageSession();

test('site data cleared during a game: the save opens the storage again', async () => {
    const set = store.emptySet(2, 106);
    const page = await web.openPage();
    await t.playToChart(page, set, 'Clea Cleared', async () => {
        const cdp = await page.context().newCDPSession(page);
        await cdp.send('Storage.clearDataForOrigin',
            { origin: web.server.url.replace(/\/$/, ''), storageTypes: 'all' });
    });
    assert.doesNotMatch(await t.pastChart(page), /Disk full|error/i);
    assert.ok((await store.storedFiles(page)).includes('/store/' + store.digestOf(set) + '/highscr.dat'));
    await page.reload();
    await t.untilScreenHas(page, t.question);
    await t.openOwn(page, set);
    assert.match(await store.downloadedChart(page), /"Clea Cleared",/);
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
    await t.playToChart(page, store.emptySet(2, 107), 'Mem Ory');
    assert.match(await t.screenText(page), /Mem Ory/);
    assert.doesNotMatch(await t.pastChart(page), /Disk full|error/i);
    await holder.close();
    await page.close();
});

test('a tab of the game lets the storage go when another deletes it, and saves after', async () => {
    const page = await web.openPage();
    const other = await web.browser.newPage();
    await other.goto(web.server.url + 'style.css');
    const deletion = await other.evaluate(() => new Promise((resolve) => {
        const asked = indexedDB.deleteDatabase('/store');
        asked.onsuccess = () => resolve('deleted');
        asked.onblocked = () => resolve('held up');
    }));
    assert.equal(deletion, 'deleted');
    await other.close();
    const set = store.emptySet(2, 108);
    await t.playToChart(page, set, 'After Deletion');
    assert.doesNotMatch(await t.pastChart(page), /Disk full|error/i);
    assert.ok((await store.storedFiles(page)).includes('/store/' + store.digestOf(set) + '/highscr.dat'));
    await page.close();
});
