// SPDX-License-Identifier: GPL-2.0-or-later
// Each set of the visitor's own screens keeps its own chart in the browser's
// storage.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const t = require('./support.js');
const store = require('./storage.js');

const web = t.pageSession();

test('each set of screens keeps a chart of its own, named by its digest', async () => {
    const setA = store.emptySet(2, 102);
    const setB = store.emptySet(3, 102);
    const page = await web.openPage();
    await t.playToChart(page, setA, 'Anna Apple');
    assert.ok((await store.storedFiles(page)).includes('/store/' + store.digestOf(setA) + '/highscr.dat'));
    await t.playToChart(page, setB, 'Bert Bell');
    const chartB = await store.downloadedChart(page);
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
    const chartA = await store.downloadedChart(plain);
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
                (await store.storedFiles(p)).includes('/store/' + digest + '/highscr.dat'));
        }
        await page.close();
    }
});
