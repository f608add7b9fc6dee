// SPDX-License-Identifier: GPL-2.0-or-later
// Two tabs of the site saving one chart.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const t = require('./support.js');

const web = t.pageSession();

test('two tabs played side by side keep each other\'s entries in the chart', async () => {
    const files = t.ownScreens([1, 2, 3, 4, 5].map((n) => ['screen' + n + '.asc', t.emptyScreen(), true]));
    // Five screens, each ending with the completion tune, on a busy machine.
    const fiveScreens = 90;
    // Both games reach the name question before either name is entered, so
    // each loaded the chart before the other saved. They play at once.
    const tabs = [];
    for (let i = 0; i < 2; ++i) {
        const page = await web.openPage();
        await t.openOwn(page, files);
        await t.press(page, 'n', 'Enter');
        tabs.push(page);
    }
    await Promise.all(tabs.map(async (page) => {
        await t.untilScreenHas(page, 'Your final score was:', fiveScreens);
        await t.press(page, 'Space');
        await t.untilScreenHas(page, 'What is your name?');
    }));
    // The tab played is the one in front, as a visitor's is: the browser
    // slows the timers of one behind it.
    for (const [page, name] of [[tabs[0], 'Ann Able'], [tabs[1], 'Bob Bins']]) {
        await page.bringToFront();
        await page.keyboard.type(name);
        await t.press(page, 'Enter');
        // The chart is saved once it has been shown.
        await t.untilScreenHas(page, 'HIGH SCORE CHART');
        await t.press(page, 'Space');
        await t.untilScreenHas(page, 'Do you wish to play again?');
    }
    // The browser's storage holds both: a fresh program reads them.
    await tabs[0].bringToFront();
    await tabs[0].reload();
    await t.untilScreenHas(tabs[0], t.question);
    await t.openOwn(tabs[0], files);
    await t.press(tabs[0], 'n', 'Enter');
    await t.untilScreenHas(tabs[0], 'Your final score was:', fiveScreens);
    await t.press(tabs[0], 'Space');
    await t.untilScreenHas(tabs[0], 'HIGH SCORE CHART');
    const kept = await t.screenText(tabs[0]);
    assert.match(kept, /Ann Able/);
    assert.match(kept, /Bob Bins/);
    for (const page of tabs) await page.close();
});
