// SPDX-License-Identifier: GPL-2.0-or-later
// A name typed at the chart outlives the tab: a reload or a closed tab at the
// chart.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const t = require('./support.js');
const store = require('./storage.js');

const web = t.pageSession();

test('a name typed is kept through a reload or a closed tab at the chart', async () => {
    for (const [how, limit] of [['reload', 104], ['close', 105]]) {
        const set = store.emptySet(2, limit);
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
        assert.match(await store.downloadedChart(page), /"Kept",/, how);
        await page.close();
    }
});
