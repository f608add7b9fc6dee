// SPDX-License-Identifier: GPL-2.0-or-later
// The page for a visitor with a screen reader, through the page's
// accessibility tree as the browser gives it to one: the question, then in
// play the load and the score as they change and never the clock's seconds,
// and the ending. The screen's text is shown only when asked for.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const path = require('node:path');
const t = require('./support.js');

const build = t.build;

const session = t.pageSession();

// What the accessibility tree's live regions hold now, as text, each with
// how it is announced ('polite' for the spoken lines and the status).
async function liveRegions(cdp) {
    const { nodes } = await cdp.send('Accessibility.getFullAXTree');
    const byId = new Map(nodes.map((n) => [n.nodeId, n]));
    const text = (node) => {
        if (node.role && node.role.value === 'StaticText') return node.name ? node.name.value : '';
        return (node.childIds || []).map((id) => byId.get(id)).filter((n) => n).map(text).join('');
    };
    const live = (node) => (node.properties || []).find((p) => p.name === 'live');
    return nodes.filter((n) => live(n) && !(n.parentId && live(byId.get(n.parentId) || {})))
        .map((n) => ({ live: live(n).value.value, text: text(n) }));
}

function heard(cdp, words) {
    return async () => (await liveRegions(cdp)).some((r) => r.text.includes(words));
}

// The seconds the status bar shows, from the screen's text.
async function clockShows(page) {
    const m = (await t.screenText(page)).match(/│\s+-?\d+\s+\d+\s+\d+\s+(-?\d+)\s+│/);
    return m ? Number(m[1]) : null;
}

test('a screen reader hears the question, the load, the score and the ending', async () => {
    const page = t.watchErrors(await session.browser.newPage());
    const cdp = await page.context().newCDPSession(page);
    await page.goto(session.server.url);
    await t.untilScreenHas(page, t.question);
    await t.until(page, 'the question heard', heard(cdp, t.question));
    assert.ok((await liveRegions(cdp)).every((r) => r.live === 'polite'));
    await t.press(page, 'n', 'Enter');
    await t.until(page, 'the screen heard', heard(cdp, 'Screen 1. Score 0. Load 0.'));

    // Two of the clock's seconds go by unheard.
    const said = JSON.stringify(await liveRegions(cdp));
    const first = await t.until(page, 'the clock', clockShows);
    await t.until(page, 'two seconds on the clock',
        async (p) => Math.abs((await clockShows(p)) - first) >= 2);
    assert.equal(JSON.stringify(await liveRegions(cdp)), said);

    // Walked to the first bin, the load is heard as it changes.
    const keys = t.route(path.join(build, 'play', 'screen1.asc'));
    for (const key of keys) {
        if (await heard(cdp, 'Load 1.')()) break;
        const drawn = await page.evaluate(() => window.gamePage.pictures);
        await t.press(page, key);
        await t.until(page, 'the step of ' + key,
            (p) => p.evaluate((n) => window.gamePage.pictures > n, drawn), 5);
    }
    await t.until(page, 'the load heard', heard(cdp, 'Load 1.'));
    await t.press(page, 'q');
    await t.until(page, 'the ending heard', heard(cdp, 'The game has ended (exit status 0).'));
    assert.deepEqual(page.errors, []);
    await page.close();
});

test('the screen\'s text is shown when asked for, and Tab reaches every control', async () => {
    const page = t.watchErrors(await session.browser.newPage());
    await page.goto(session.server.url);
    await t.untilScreenHas(page, t.question);
    const size = () => page.locator('#screen-text').evaluate((e) => e.getBoundingClientRect().width);
    assert.ok((await size()) <= 1, 'the text is shown unasked');
    // Tab walks the controls from the game to the button that shows the text.
    await page.locator('#screen').focus();
    for (let i = 0; i < 10; ++i) {
        await t.press(page, 'Tab');
        if (await page.evaluate(() => document.activeElement.id === 'show-text')) break;
    }
    assert.equal(await page.evaluate(() => document.activeElement.id), 'show-text');
    await t.press(page, 'Enter');
    assert.ok((await size()) > 300, 'the text is not shown when asked for');
    assert.equal(await page.locator('#show-text').getAttribute('aria-pressed'), 'true');
    // And back to the game, whose keys it takes again.
    await page.locator('#screen').focus();
    await t.press(page, 'y');
    await t.until(page, 'the key typed', async (p) =>
        (await t.screenText(p)).split('\n')[0].includes(t.question + 'y'));
    assert.deepEqual(page.errors, []);
    await page.close();
});
