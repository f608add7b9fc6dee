// SPDX-License-Identifier: GPL-2.0-or-later
// The web edition in Debian's Chromium, played as a visitor plays it: real key
// events in, the page's text and the canvas's pixels out.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const path = require('node:path');
const { execFileSync } = require('node:child_process');
const t = require('./support.js');

const { build, question, ownScreens, emptyScreen, openOwn, ended } = t;
const source = path.resolve(__dirname, '../..');
const openPage = () => t.openPage(shared.browser, shared.server.url);

const shared = t.forTests(test);

// The moves of the route the native solver finds, as arrow keys.
function route(screen) {
    const said = execFileSync(path.join(build, 'garvolk-screen'), ['solve', screen],
        { encoding: 'utf8' });
    const moves = said.match(/moves: (.*)/)[1].trim().split(/\s+/);
    const arrows = { U: 'ArrowUp', D: 'ArrowDown', L: 'ArrowLeft', R: 'ArrowRight' };
    const keys = [];
    for (const move of moves)
        for (let i = 0; i < Number(move.slice(1)); ++i) keys.push(arrows[move[0]]);
    return keys;
}

test('the page loads, asks for the display and keeps the screen as text', async () => {
    const page = await openPage();
    const lines = (await t.screenText(page)).split('\n');
    assert.equal(lines.length, 25);
    for (const line of lines) assert.equal([...line].length, 80);
    assert.equal(lines[0].trimEnd(), question);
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
    await t.press(page, 'ArrowDown', 'PageDown', 'End', 'Space', 'Tab', 'Shift+Tab', 'Backspace',
        'Backspace', 'F1', 'Escape');
    assert.deepEqual(await page.evaluate(() => window.acted), []);
    assert.equal(await page.evaluate(() => document.activeElement.id), 'screen');
    assert.deepEqual(page.errors, []);
    await page.close();
});

test('the text game plays the first shipped screen through with real keys', async () => {
    const page = await openPage();
    await t.press(page, 'n', 'Enter');
    await t.untilScreenHas(page, 'Screen number:');
    // Waiting at a key the program wakes once a second, for the panel's
    // clock, and draws no more than that.
    const waiting = () => page.evaluate(() => [window.gamePage.waits, window.gamePage.pictures]);
    const [waitsBefore, picturesBefore] = await waiting();
    await new Promise((r) => setTimeout(r, 3000));
    const [waitsAfter, picturesAfter] = await waiting();
    assert.ok(waitsAfter - waitsBefore <= 5, (waitsAfter - waitsBefore) + ' waits in 3 s');
    assert.ok(picturesAfter - picturesBefore <= 5,
        (picturesAfter - picturesBefore) + ' pictures in 3 s');
    const before = await t.canvasColours(page);
    const keys = route(path.join(build, 'play', 'screen1.asc'));
    await t.press(page, keys[0]);
    // The first step shows on the canvas.
    await t.until(page, 'the step on the canvas',
        async (p) => (await t.canvasColours(p)) !== before);
    // One key at a time, each waited for as the game's keyboard holds fifteen.
    for (const key of keys.slice(1)) {
        const drawn = await page.evaluate(() => window.gamePage.pictures);
        await t.press(page, key);
        await t.until(page, 'the step of ' + key,
            (p) => p.evaluate((n) => window.gamePage.pictures > n, drawn), 5);
    }
    // Screen 2 is drawn once the first is cleared.
    await t.until(page, 'screen 2', async (p) =>
        /│\s+-?\d+\s+\d+\s+2\s+\d+\s+│/.test(await t.screenText(p)), 30);
    await t.press(page, 'q');
    const end = await ended(page);
    assert.equal(end.status, 0);
    assert.match(await page.locator('#message').textContent(), /exit status 0/);
    assert.equal(await page.locator('#restart').isVisible(), true);
    // The restart button starts the program afresh without a reload.
    await page.locator('#restart').click();
    await t.untilScreenHas(page, question);
    assert.equal(await page.evaluate(() => window.gamePage.ended), null);
    await page.close();
});

test('the graphics display draws the playfield as the native window does', async () => {
    const page = await openPage();
    await t.press(page, 'y', 'Enter');
    // The title, then a key for the first screen.
    await t.until(page, 'the title', async (p) => (await t.canvasColours(p)).includes('c'));
    await t.press(page, 'Space');
    await t.untilScreenHas(page, 'Screen number:');
    for (const key of ['ArrowRight', 'ArrowRight', 'ArrowUp']) {
        const drawn = await page.evaluate(() => window.gamePage.pictures);
        await t.press(page, key);
        await t.until(page, 'the step of ' + key,
            (p) => p.evaluate((n) => window.gamePage.pictures > n, drawn), 5);
    }
    // The text rows of the graphics display, all thirty, as text.
    const rows = (await t.screenText(page)).split('\n');
    assert.equal(rows.length, 30);
    assert.ok(rows.some((row) => row.includes('Screen number:')));
    const golden = t.goldenColours(path.join(source, 'docs', 'screenshot-graphics.png'));
    // The playfield, with its bars and sprites, and the panel beside it; the
    // status bar below holds the clock's own time.
    const playfield = 300 * 640;
    let shown = '';
    await t.until(page, 'the playfield as the native one', async (p) => {
        shown = await t.canvasColours(p);
        return shown.slice(0, playfield) === golden.slice(0, playfield);
    }, 5).catch(() => {
        let differ = 0;
        for (let i = 0; i < playfield; ++i) if (shown[i] !== golden[i]) ++differ;
        assert.fail(differ + ' pixels of the playfield differ from the native picture');
    });
    // The README's picture of the page; GARVOLK_UPDATE_GOLDEN=1 puts it there.
    const shot = process.env.GARVOLK_UPDATE_GOLDEN === '1'
        ? path.join(source, 'docs', 'screenshot-web.png')
        : path.join(path.dirname(t.site), 'screenshot-web.png');
    await page.screenshot({ path: shot });
    await page.close();
});

test('the visitor\'s own screens play, and the chart they write outlives a reload', async () => {
    const files = ownScreens([['screen1.asc', emptyScreen(), true],
                              ['screen2.asc', emptyScreen(), true]]);
    const complete = async (page, name) => {
        await openOwn(page, files);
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
    const page = await openPage();
    await complete(page, 'Tess Tipper');
    assert.match(await t.screenText(page), /\d \.\s+-?\d+\s+Tess Tipper/);
    await t.press(page, 'Space');
    await t.untilScreenHas(page, 'Do you wish to play again?');
    await t.press(page, 'n', 'Enter');
    assert.equal((await ended(page)).status, 0);

    // A reload, and the same screens again: the same score no longer
    // qualifies, as the chart is the one kept.
    await page.reload();
    await t.untilScreenHas(page, question);
    await complete(page, null);
    assert.match(await t.screenText(page), /\d \.\s+-?\d+\s+Tess Tipper/);
    // The shipped screens keep a chart of their own.
    await page.locator('#shipped-screens').click();
    await t.untilScreenHas(page, question);
    await page.close();
});

test('two tabs played side by side keep each other\'s entries in the chart', async () => {
    const files = ownScreens([1, 2, 3, 4, 5].map((n) => ['screen' + n + '.asc', emptyScreen(), true]));
    // Five screens, each ending with the completion tune, on a busy machine.
    const fiveScreens = 90;
    // Both games reach the name question before either name is entered, so
    // each loaded the chart before the other saved.
    const tabs = [];
    for (let i = 0; i < 2; ++i) {
        const page = await openPage();
        await openOwn(page, files);
        await t.press(page, 'n', 'Enter');
        await t.untilScreenHas(page, 'Your final score was:', fiveScreens);
        await t.press(page, 'Space');
        await t.untilScreenHas(page, 'What is your name?');
        tabs.push(page);
    }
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
    await t.untilScreenHas(tabs[0], question);
    await openOwn(tabs[0], files);
    await t.press(tabs[0], 'n', 'Enter');
    await t.untilScreenHas(tabs[0], 'Your final score was:', fiveScreens);
    await t.press(tabs[0], 'Space');
    await t.untilScreenHas(tabs[0], 'HIGH SCORE CHART');
    const kept = await t.screenText(tabs[0]);
    assert.match(kept, /Ann Able/);
    assert.match(kept, /Bob Bins/);
    for (const page of tabs) await page.close();
});

test('a corrupt screen of the visitor\'s own ends the game as in the terminal', async () => {
    const files = ownScreens([['screen1.asc', '7' + emptyScreen().slice(1), false]]);
    const page = await openPage();
    await openOwn(page, files);
    await t.press(page, 'n', 'Enter');
    const end = await ended(page);
    assert.equal(end.status, 1);
    assert.match(await t.screenText(page), /Corrupt Screen - Game ends/);
    assert.match(await page.locator('#message').textContent(),
        /exit status 1[\s\S]*garvolk: Corrupt Screen - Game ends \(screen1\.asc\)/);
    await page.close();
});

test('a browser without WebAssembly or storage is told so', async () => {
    const cases = [
        { lacks: 'WebAssembly', said: /needs WebAssembly/, plays: false },
        { lacks: 'indexedDB', said: /keeps no storage for the page/, plays: true },
    ];
    for (const c of cases) {
        const page = await shared.browser.newPage();
        await page.addInitScript((name) => {
            Object.defineProperty(window, name, { value: undefined, configurable: true });
        }, c.lacks);
        await page.goto(shared.server.url);
        await t.until(page, 'the message without ' + c.lacks, async (p) =>
            c.said.test(await p.locator('#message').textContent()));
        // Without storage the game plays all the same, and its chart is saved
        // as the page said: for as long as the page lasts, with no error.
        if (c.plays) {
            await t.untilScreenHas(page, question);
            await t.playToChart(page, ownScreens([1, 2].map((n) =>
                ['screen' + n + '.asc', emptyScreen(), true])), 'Nora Nostore');
            assert.doesNotMatch(await t.pastChart(page), /Disk full|error/i);
        }
        await page.close();
    }
});

test('a server that sends the program as plain bytes still starts the game', async () => {
    const plain = await t.serve(t.site, { '.wasm': 'application/octet-stream' });
    const page = await shared.browser.newPage();
    await page.goto(plain.url);
    await t.untilScreenHas(page, question);
    await page.close();
    plain.close();
});

test('the page fits a window 640 pixels wide, in the 4:3 shape', async () => {
    const page = await shared.browser.newPage();
    await page.setViewportSize({ width: 640, height: 600 });
    await page.goto(shared.server.url);
    await t.untilScreenHas(page, question);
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
