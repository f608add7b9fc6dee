// SPDX-License-Identifier: GPL-2.0-or-later
// The chart of the visitor's own screens, kept in the browser's storage
// across a reload.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const t = require('./support.js');

const web = t.pageSession();

test('the visitor\'s own screens play, and the chart they write outlives a reload', async () => {
    const files = t.ownScreens([['screen1.asc', t.emptyScreen(), true],
                              ['screen2.asc', t.emptyScreen(), true]]);
    const complete = async (page, name) => {
        await t.openOwn(page, files);
        await t.press(page, 'n', 'Enter');
        await t.untilScreenHas(page, 'Your final score was:');
        await t.press(page, 'Space');
        if (name) {
            await t.untilScreenHas(page, 'What is your name?');
            // Keys typed in the screen's text go to the game too.
            await page.locator('#screen-text').focus();
            await page.keyboard.type(name);
            await t.press(page, 'Enter');
        }
        await t.untilScreenHas(page, 'HIGH SCORE CHART');
    };
    const page = await web.openPage();
    await complete(page, 'Tess Tipper');
    assert.match(await t.screenText(page), /\d \.\s+-?\d+\s+Tess Tipper/);
    await t.press(page, 'Space');
    await t.untilScreenHas(page, 'Do you wish to play again?');
    await t.press(page, 'n', 'Enter');
    assert.equal((await t.ended(page)).status, 0);

    // A reload, and the same screens again: the same score no longer
    // qualifies, as the chart is the one kept.
    await page.reload();
    await t.untilScreenHas(page, t.question);
    await complete(page, null);
    assert.match(await t.screenText(page), /\d \.\s+-?\d+\s+Tess Tipper/);
    // Shipped screens asks before it ends the game in play: a no keeps it.
    const started = await page.evaluate(() => window.gamePage.started);
    for (const answer of ['dismiss', 'accept']) {
        const asked = new Promise((resolve) => page.once('dialog', (d) => {
            resolve(d.message());
            d[answer]();
        }));
        await page.locator('#shipped-screens').click();
        assert.match(await asked, /End the game in play/);
    }
    // The no left the game as it was; the yes started the shipped screens,
    // which keep a chart of their own.
    await t.untilScreenHas(page, t.question);
    assert.equal(await page.evaluate(() => window.gamePage.started), started + 1);
    await page.close();
});
