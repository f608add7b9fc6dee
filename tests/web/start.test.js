// SPDX-License-Identifier: GPL-2.0-or-later
// The page as a visitor's browser first meets it: the question on the canvas
// and in the text, the keys the browser must leave alone, a browser that lacks
// what the game needs, a server's content types, a narrow window.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const t = require('./support.js');

const web = t.pageSession();

test('the page loads, asks for the display and keeps the screen as text', async () => {
    const page = await web.openPage();
    const lines = (await t.screenText(page)).split('\n');
    assert.equal(lines.length, 25);
    for (const line of lines) assert.equal([...line].length, 80);
    assert.equal(lines[0].trimEnd(), t.question);
    // The question is drawn on the canvas: white text on black in the first row.
    const colours = await t.canvasColours(page);
    const firstRow = colours.slice(40 * 640, 56 * 640);
    assert.ok(firstRow.includes('7'), 'the question is not on the canvas');
    assert.ok(!colours.includes('?'), 'the canvas has a colour outside the palette');
    // The browser acts on none of the game's keys: no scrolling, no leaving
    // the canvas, no going back.
    await page.evaluate(() => {
        window.acted = [];
        window.addEventListener('keydown', (e) => { if (!e.defaultPrevented) window.acted.push(e.key); });
    });
    await t.press(page, 'ArrowDown', 'PageDown', 'End', 'Space', 'Backspace', 'Backspace', 'F1',
        'Escape');
    assert.deepEqual(await page.evaluate(() => window.acted), []);
    assert.equal(await page.evaluate(() => document.activeElement.id), 'screen');
    // The browser's own keys stay the browser's, and the game hears none of
    // them: reload, find, full screen, zoom, and Tab through the controls.
    const browserKeys = await page.evaluate(() => {
        const keys = [['F5'], ['r', 'ctrl'], ['f', 'ctrl'], ['F11'], ['=', 'ctrl'], ['+', 'ctrl', 'shift'],
            ['-', 'ctrl'], ['0', 'ctrl'], ['Tab'], ['Tab', 'shift']];
        const before = window.gamePage.keys.length;
        const taken = keys.filter(([key, ...held]) => {
            const e = new KeyboardEvent('keydown', { key: key, bubbles: true, cancelable: true,
                ctrlKey: held.includes('ctrl'), shiftKey: held.includes('shift') });
            document.getElementById('screen').dispatchEvent(e);
            return e.defaultPrevented;
        });
        return { taken: taken, heard: window.gamePage.keys.length - before };
    });
    assert.deepEqual(browserKeys, { taken: [], heard: 0 });
    // Tab leaves the game for the controls, Shift+Tab comes back to it.
    await t.press(page, 'Tab');
    assert.notEqual(await page.evaluate(() => document.activeElement.id), 'screen');
    await t.press(page, 'Shift+Tab');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'screen');
    assert.equal((await t.screenText(page)).split('\n')[0].trimEnd(), t.question);
    assert.deepEqual(page.errors, []);
    await page.close();
});

test('a browser without WebAssembly or storage is told so', async () => {
    const cases = [
        { lacks: 'WebAssembly', said: /needs WebAssembly/, plays: false },
        { lacks: 'indexedDB', said: /keeps no storage for the page/, plays: true },
    ];
    for (const c of cases) {
        const page = await web.browser.newPage();
        await page.addInitScript((name) => {
            Object.defineProperty(window, name, { value: undefined, configurable: true });
        }, c.lacks);
        await page.goto(web.server.url);
        await t.until(page, 'the message without ' + c.lacks, async (p) =>
            c.said.test(await p.locator('#message').textContent()));
        // Without storage the game plays all the same, and its chart is saved
        // as the page said: for as long as the page lasts, with no error.
        if (c.plays) {
            await t.untilScreenHas(page, t.question);
            await t.openOwn(page, t.ownScreens([1, 2].map((n) =>
                ['screen' + n + '.asc', t.emptyScreen(), true])));
            await t.press(page, 'n', 'Enter');
            await t.untilScreenHas(page, 'Your final score was:');
            await t.press(page, 'Space');
            await t.untilScreenHas(page, 'What is your name?');
            await page.keyboard.type('Nora Nostore');
            await t.press(page, 'Enter');
            await t.untilScreenHas(page, 'HIGH SCORE CHART');
            await t.press(page, 'Space');
            await t.untilScreenHas(page, 'Do you wish to play again?');
            assert.doesNotMatch(await t.screenText(page), /Disk full|error/i);
        }
        await page.close();
    }
});

test('a server that sends the program as plain bytes still starts the game', async () => {
    const plain = await t.serve(t.site, { '.wasm': 'application/octet-stream' });
    const page = await web.browser.newPage();
    await page.goto(plain.url);
    await t.untilScreenHas(page, t.question);
    await page.close();
    plain.close();
});

test('the page fits a window 640 pixels wide, in the 4:3 shape', async () => {
    const page = await web.browser.newPage();
    await page.setViewportSize({ width: 640, height: 600 });
    await page.goto(web.server.url);
    await t.untilScreenHas(page, t.question);
    const fit = await page.evaluate(() => {
        const box = document.getElementById('screen').getBoundingClientRect();
        return { width: box.width, height: box.height, right: box.right,
                 scrolls: document.documentElement.scrollWidth > window.innerWidth };
    });
    assert.ok(fit.right <= 640, 'the canvas reaches ' + fit.right);
    assert.ok(fit.width > 500, 'the canvas is only ' + fit.width + ' wide');
    assert.ok(Math.abs(fit.height * 4 / 3 - fit.width) <= 2, 'not 4:3');
    assert.equal(fit.scrolls, false);
    await page.close();
});
