// SPDX-License-Identifier: GPL-2.0-or-later
// A gamepad, as the browser's Gamepad API shows one (here a stand-in that
// the test presses): plugged in mid-game it answers the question, walks and
// picks up, and the touch pad gives way to it until it is unplugged.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const t = require('./support.js');

const session = t.pageSession();

// The page sees no pad until the test plugs one in; its buttons and axes are
// the test's to set, in the standard mapping. A tap holds a button (or the
// stick) only until the game has the key it sends: the pad lets go before the
// page next looks at it, however late that look comes, so one tap is one key.
function standInPad() {
    const pad = { connected: true, index: 0, id: 'stand-in', mapping: 'standard',
                  buttons: Array.from({ length: 17 }, () => ({ pressed: false, value: 0 })),
                  axes: [0, 0, 0, 0] };
    let plugged = false;
    let tapped = null;
    const set = (button, down) => { pad.buttons[button] = { pressed: down, value: down ? 1 : 0 }; };
    const stick = (x, y) => { pad.axes[0] = x; pad.axes[1] = y; };
    const hold = (what, down) => (typeof what === 'number' ? set(what, down)
        : down ? stick(what[0], what[1]) : stick(0, 0));
    navigator.getGamepads = () => {
        if (tapped && window.gamePage.keys.length > tapped.keys) {
            hold(tapped.what, false);
            tapped = null;
            window.standIn.released = true;
        }
        return [plugged ? pad : null, null, null, null];
    };
    window.standIn = {
        released: false,
        plug() {
            plugged = true;
            const e = new Event('gamepadconnected');
            e.gamepad = pad;
            window.dispatchEvent(e);
        },
        unplug() {
            plugged = false;
            pad.connected = false;
            const e = new Event('gamepaddisconnected');
            e.gamepad = pad;
            window.dispatchEvent(e);
        },
        tap(what) {
            tapped = { what: what, keys: window.gamePage.keys.length };
            window.standIn.released = false;
            hold(what, true);
        },
        set: set,
    };
}

// Taps a button (or the stick) and, once the pad has let go, finds the one key
// it sent.
async function press(page, what, key) {
    const before = await page.evaluate(() => window.gamePage.keys.length);
    await page.evaluate(([w]) => window.standIn.tap(w), [what]);
    await t.until(page, 'the key ' + JSON.stringify(key) + ' let go',
        (p) => p.evaluate(() => window.standIn.released));
    const got = await page.evaluate((n) => window.gamePage.keys.slice(n).map((k) => k.key), before);
    assert.deepEqual(got, [key], 'from ' + JSON.stringify(what));
}

test('a gamepad plugged in mid-game walks and picks up', async () => {
    const page = t.watchErrors(await session.browser.newPage());
    await page.addInitScript(standInPad);
    await page.goto(session.server.url + '?touch=1');
    await t.untilScreenHas(page, t.question);
    assert.equal(await page.locator('#touch-pad').isVisible(), true);
    await page.evaluate(() => window.standIn.plug());
    // Start is Enter: the question's answer is the text display.
    await press(page, 9, 'Enter');
    await t.untilScreenHas(page, 'Screen number:');
    // The pad gives way to the gamepad once it is used.
    assert.equal(await page.locator('#touch-pad').isVisible(), false);
    const cases = [[15, 'ArrowRight'], [14, 'ArrowLeft'], [[0, -1], 'ArrowUp'], [[0, 1], 'ArrowDown'],
        [[1, 0.2], 'ArrowRight'], [0, ' '], [1, 'Enter'], [8, 'q']];
    for (const [what, key] of cases.slice(0, 7)) {
        const drawn = await page.evaluate(() => window.gamePage.pictures);
        await press(page, what, key);
        // Each walk or pick-up is taken by the game, and the screen shows it.
        if (key.startsWith('Arrow')) await t.until(page, 'the step of ' + key,
            (p) => p.evaluate((n) => window.gamePage.pictures > n, drawn), 5);
    }
    // Held, the d-pad repeats as a held key does, after half a second.
    const before = await page.evaluate(() => window.gamePage.keys.length);
    await page.evaluate(() => window.standIn.set(13, true));
    await t.until(page, 'two repeats', (p) => p.evaluate(
        (n) => window.gamePage.keys.length >= n + 3, before));
    await page.evaluate(() => window.standIn.set(13, false));
    const held = await page.evaluate((n) => window.gamePage.keys.slice(n), before);
    assert.ok(held.every((k) => k.key === 'ArrowDown'));
    // (The pads are looked at each display frame, so the half second is
    // counted from a frame's start.)
    assert.ok(held[1].at - held[0].at >= 400, 'repeated after ' + (held[1].at - held[0].at) + ' ms');
    // Back (Select) is Q: the game ends.
    await press(page, cases[7][0], 'q');
    await t.until(page, 'the end of the program', (p) => p.evaluate(() => window.gamePage.ended));
    // Unplugged, the touch pad is back.
    await page.evaluate(() => window.standIn.unplug());
    await t.until(page, 'the touch pad back', (p) => p.locator('#touch-pad').isVisible());
    assert.deepEqual(page.errors, []);
    await page.close();
});
