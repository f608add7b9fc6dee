// SPDX-License-Identifier: GPL-2.0-or-later
// What a visitor sees besides the game: the canvas while the program loads,
// the sound switch the browser remembers and the sound a first tap wakes, and
// every failure the page meets said in one sentence on the page.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const t = require('./support.js');

const session = t.pageSession();

test('while the program loads the canvas says so', async () => {
    const context = await session.browser.browser().newContext({ serviceWorkers: 'block' });
    const page = t.watchErrors(await context.newPage());
    // The program is held back until the canvas has been looked at.
    let letGo;
    const looked = new Promise((resolve) => { letGo = resolve; });
    await page.route('**/game.wasm', async (route) => {
        await looked;
        await route.continue();
    });
    await page.goto(session.server.url);
    const lit = () => page.evaluate(() => {
        const d = document.getElementById('screen').getContext('2d').getImageData(0, 200, 640, 80).data;
        let n = 0;
        for (let i = 0; i < d.length; i += 4) if (d[i] + d[i + 1] + d[i + 2] > 0) ++n;
        return n;
    });
    await t.until(page, 'the loading picture', async () => (await lit()) > 100);
    letGo();
    await t.untilScreenHas(page, t.question);
    // The program's first picture replaced it.
    await t.until(page, 'the loading picture gone', async () => (await lit()) === 0);
    assert.deepEqual(page.errors, []);
    await context.close();
});

// From a server that sends the files compressed (as make web-serve does, and
// most hosts), the lengths it gives are not the bytes that come: the picture
// says how much has come all the same.
test('while the program loads from a compressing server the canvas counts what came', async () => {
    const server = await t.webServe();
    const context = await session.browser.browser().newContext({ serviceWorkers: 'block' });
    const page = t.watchErrors(await context.newPage());
    // The list of the shipped files, then the program, are held back until
    // the canvas has been looked at.
    const held = ['play/files.txt', 'game.wasm'].map((name) => {
        let letGo;
        const looked = new Promise((resolve) => { letGo = resolve; });
        return { name: name, letGo: letGo, looked: looked };
    });
    for (const h of held) {
        await page.route('**/' + h.name, async (route) => {
            await h.looked;
            await route.continue();
        });
    }
    try {
        await page.goto(server.url);
        const picture = () => page.evaluate(() => document.getElementById('screen').toDataURL());
        const first = await picture();
        held[0].letGo();
        await t.until(page, 'the files counted on the canvas', async () => (await picture()) !== first);
        assert.equal(await page.evaluate(() => window.gamePage.pictures), 0);
        held[1].letGo();
        await t.untilScreenHas(page, t.question);
        assert.deepEqual(page.errors, []);
    } finally {
        for (const h of held) h.letGo();
        await context.close();
        server.close();
    }
});

test('the sound switch is remembered, and the first tap wakes the sound', async () => {
    const context = await session.browser.browser().newContext({ hasTouch: true });
    const page = t.watchErrors(await context.newPage());
    await page.goto(session.server.url);
    await t.untilScreenHas(page, t.question);
    assert.equal(await page.evaluate(() => window.gamePage.soundState()), 'none');
    await page.locator('#screen').tap();
    await t.until(page, 'the sound woken',
        (p) => p.evaluate(() => window.gamePage.soundState() !== 'none'));
    const sound = page.locator('#sound');
    assert.equal(await sound.getAttribute('aria-pressed'), 'true');
    await sound.tap();
    assert.equal(await sound.getAttribute('aria-pressed'), 'false');
    await page.reload();
    await t.untilScreenHas(page, t.question);
    assert.equal(await sound.getAttribute('aria-pressed'), 'false');
    assert.match(await sound.textContent(), /off/);
    assert.deepEqual(page.errors, []);
    await context.close();
});

test('every failure the page meets is one sentence on the page', async () => {
    const cases = [
        { what: 'the program missing', route: '**/game.wasm', answer: { status: 404 },
          said: /^The game could not start: game\.wasm could not be fetched \(the server said 404\)\.$/ },
        { what: 'the network gone', route: '**/play/files.txt', answer: 'abort',
          said: /^The game's files could not be loaded: play\/files\.txt could not be fetched \(is the network down\?\)\.$/ },
        { what: 'the loader missing', route: '**/game.js', answer: { status: 404 },
          said: /^The game's program \(game\.js\) could not be fetched; reload the page to try again\.$/ },
        { what: 'an unforeseen fault', route: null, said: /^The page met a fault: .*nowhere.*\.$/ },
    ];
    // A fresh browser profile each, whose requests all reach the network.
    for (const c of cases) {
        const context = await session.browser.browser().newContext({ serviceWorkers: 'block' });
        const page = t.watchErrors(await context.newPage());
        if (c.route) {
            await page.route(c.route, (r) => (c.answer === 'abort' ? r.abort() : r.fulfill(c.answer)));
        }
        await page.goto(session.server.url);
        if (!c.route) {
            await t.untilScreenHas(page, t.question);
            await page.evaluate(() => setTimeout(() => { throw new Error('nowhere'); }));
        }
        await t.until(page, 'the message for ' + c.what,
            async (p) => c.said.test(await p.locator('#message').textContent()));
        assert.equal(await page.locator('#message').evaluate((m) => m.classList.contains('trouble')),
            true, c.what);
        await context.close();
    }
});
