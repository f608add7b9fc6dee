// SPDX-License-Identifier: GPL-2.0-or-later
// The game played in the page with real key events: the text display through
// a shipped screen, the graphics display against the native picture, and a
// corrupt screen's ending.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const path = require('node:path');
const t = require('./support.js');

const web = t.pageSession();

test('the text game plays the first shipped screen through with real keys', async () => {
    const page = await web.openPage();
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
    const keys = t.route(path.join(t.build, 'play', 'screen1.asc'));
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
    const end = await t.ended(page);
    assert.equal(end.status, 0);
    assert.match(await page.locator('#message').textContent(), /exit status 0/);
    assert.equal(await page.locator('#restart').isVisible(), true);
    // The restart button starts the program afresh without a reload.
    await page.locator('#restart').click();
    await t.untilScreenHas(page, t.question);
    assert.equal(await page.evaluate(() => window.gamePage.ended), null);
    await page.close();
});

test('the graphics display draws the playfield as the native window does', async () => {
    const page = await web.openPage();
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
    const golden = t.goldenColours(path.join(t.source, 'docs', 'screenshot-graphics.png'));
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
        ? path.join(t.source, 'docs', 'screenshot-web.png')
        : path.join(path.dirname(t.site), 'screenshot-web.png');
    await page.screenshot({ path: shot });
    await page.close();
});

test('a corrupt screen of the visitor\'s own ends the game as in the terminal', async () => {
    const files = t.ownScreens([['screen1.asc', '7' + t.emptyScreen().slice(1), false]]);
    const page = await web.openPage();
    await t.openOwn(page, files);
    await t.press(page, 'n', 'Enter');
    const end = await t.ended(page);
    assert.equal(end.status, 1);
    assert.match(await t.screenText(page), /Corrupt Screen - Game ends/);
    assert.match(await page.locator('#message').textContent(),
        /exit status 1[\s\S]*garvolk: Corrupt Screen - Game ends \(screen1\.asc\)/);
    await page.close();
});
