// SPDX-License-Identifier: GPL-2.0-or-later
// The page on a phone, 390x844 with touch, played by touch events alone: the
// question answered, the first shipped screen walked and cleared, a name
// entered; the page laid out for the phone held upright and turned.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const t = require('./support.js');

const build = t.build;
const question = 'Do you require VGA graphics mode ?';

const session = t.pageSession();

// A page in a phone's shape, with touch, before anything of the site loads.
async function phone(width, height, query = '') {
    const page = t.watchErrors(await session.browser.newPage());
    const cdp = await page.context().newCDPSession(page);
    await cdp.send('Emulation.setDeviceMetricsOverride',
        { width: width, height: height, deviceScaleFactor: 2, mobile: true });
    await cdp.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });
    page.cdp = cdp;
    await page.goto(session.server.url + query);
    await t.untilScreenHas(page, question);
    return page;
}

async function centre(page, selector) {
    const box = await page.locator(selector).boundingBox();
    assert.ok(box, selector + ' is not shown');
    return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
}

// A finger on the element, lifted after the page has seen it go down.
async function tap(page, selector) {
    const at = await centre(page, selector);
    await page.cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [at] });
    await page.cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
}

// Taps a pad button and waits until the game has drawn its step.
async function step(page, selector) {
    const drawn = await page.evaluate(() => window.gamePage.pictures);
    await tap(page, selector);
    await t.until(page, 'the step of ' + selector,
        (p) => p.evaluate((n) => window.gamePage.pictures > n, drawn), 5);
}

// The phone's own keyboard: its text arrives as typed text, no key events;
// the field then holds what is given, and the pad's Enter ends the line.
async function typeLine(page, text, holds = text) {
    await tap(page, '#type-line');
    await t.until(page, 'the field in focus',
        (p) => p.evaluate(() => document.activeElement.id === 'type-line'));
    for (const c of text) await page.cdp.send('Input.insertText', { text: c });
    assert.equal(await page.locator('#type-line').inputValue(), holds);
    await tap(page, '#touch-pad .enter');
}

// The phone's screen as it is (the driver's own screenshot would undo the
// phone's shape), beside the site; the README's picture is the upright one,
// put there with GARVOLK_UPDATE_GOLDEN=1.
async function shoot(page, name) {
    const { data } = await page.cdp.send('Page.captureScreenshot', { format: 'png' });
    fs.writeFileSync(path.join(path.dirname(t.site), name), Buffer.from(data, 'base64'));
    if (name === 'phone-portrait.png' && process.env.GARVOLK_UPDATE_GOLDEN === '1')
        fs.writeFileSync(path.join(__dirname, '../../docs/screenshot-phone.png'),
            Buffer.from(data, 'base64'));
}

const padKeys = { ArrowUp: '.up', ArrowDown: '.down', ArrowLeft: '.left', ArrowRight: '.right' };

// Where the page's parts are, as the visitor sees them.
function layout(page) {
    return page.evaluate(() => {
        const box = (id) => document.getElementById(id).getBoundingClientRect().toJSON();
        return { canvas: box('screen'), pad: box('touch-pad'), width: innerWidth,
                 height: innerHeight, scrolled: scrollX + scrollY,
                 wider: document.documentElement.scrollWidth > innerWidth };
    });
}

function assertFits(shape, where) {
    const { canvas, pad } = shape;
    assert.ok(Math.abs(canvas.height * 4 / 3 - canvas.width) <= 2, where + ': the canvas is not 4:3');
    for (const [name, b] of [['canvas', canvas], ['pad', pad]]) {
        assert.ok(b.left >= 0 && b.top >= 0 && b.right <= shape.width + 0.5 &&
                  b.bottom <= shape.height + 0.5, where + ': the ' + name + ' leaves the window ' + JSON.stringify(shape));
    }
    const overlap = canvas.left < pad.right && pad.left < canvas.right &&
                    canvas.top < pad.bottom && pad.top < canvas.bottom;
    assert.ok(!overlap, where + ': the pad covers the canvas');
    assert.equal(shape.wider, false, where + ': the page is wider than the window');
}

test('a phone plays the first screen, and enters a name, by touch alone', async () => {
    const page = await phone(390, 844);
    const upright = await layout(page);
    assertFits(upright, 'upright');
    // As large as the width allows.
    assert.ok(upright.canvas.width >= 380, 'the canvas is only ' + upright.canvas.width + ' wide');

    // The first shipped screen, then one cleared as soon as it is drawn: the
    // game is won, and the chart asks for a name.
    const first = path.join(build, 'play', 'screen1.asc');
    await t.openOwn(page, t.ownScreens([['screen1.asc', fs.readFileSync(first), false],
                                        ['screen2.asc', t.emptyScreen(), true]]));
    // A character taken back on the phone's keyboard is taken back in the
    // game's line too.
    await tap(page, '#type-line');
    await page.cdp.send('Input.insertText', { text: 'y' });
    await t.untilScreenHas(page, t.question + 'y');
    await page.cdp.send('Input.dispatchKeyEvent', { type: 'rawKeyDown', key: 'Backspace',
        code: 'Backspace', windowsVirtualKeyCode: 8 });
    await page.cdp.send('Input.dispatchKeyEvent', { type: 'keyUp', key: 'Backspace',
        code: 'Backspace', windowsVirtualKeyCode: 8 });
    await t.until(page, 'the y taken back', async (p) =>
        (await t.screenText(p)).split('\n').some((l) => l.trimEnd() === t.question));
    await typeLine(page, 'n');
    // The text display, as the n asked for.
    await t.untilScreenHas(page, 'Screen number:');
    const keys = t.route(first);
    await step(page, '#touch-pad ' + padKeys[keys[0]]);
    await shoot(page, 'phone-portrait.png');
    for (const key of keys.slice(1)) await step(page, '#touch-pad ' + padKeys[key]);
    await t.untilScreenHas(page, 'Your final score was:', 30);
    await tap(page, '#touch-pad .space');
    await t.untilScreenHas(page, 'What is your name?');
    // The game has no key for the euro sign: the field keeps only what the
    // game was given.
    await typeLine(page, 'Pat €Phone', 'Pat Phone');
    await t.untilScreenHas(page, 'HIGH SCORE CHART');
    assert.match(await t.screenText(page), /\d \.\s+-?\d+\s+Pat Phone/);
    // The field kept nothing the game did not take, and is gone with the line.
    assert.equal(await page.locator('#type-form').isVisible(), false);
    assert.equal(await page.locator('#type-line').inputValue(), '');

    // Turned on its side: the pad beside the canvas, both whole.
    await page.cdp.send('Emulation.setDeviceMetricsOverride',
        { width: 844, height: 390, deviceScaleFactor: 2, mobile: true });
    await t.until(page, 'the page turned', (p) => p.evaluate(() => innerWidth === 844));
    // The page lays itself out anew once the window's resize has reached it.
    await t.until(page, 'the page laid out anew', async (p) => {
        try {
            assertFits(await layout(p), 'turned');
            return true;
        } catch (e) {
            return false;
        }
    }).catch(async () => assertFits(await layout(page), 'turned'));
    const turned = await layout(page);
    assertFits(turned, 'turned');
    assert.ok(turned.canvas.height >= 380, 'the canvas is only ' + turned.canvas.height + ' high');
    await shoot(page, 'phone-landscape.png');
    // The text mirror keeps up all along, and nothing scrolled.
    assert.match(await t.screenText(page), /HIGH SCORE CHART/);
    assert.equal((await layout(page)).scrolled, 0);
    assert.deepEqual(page.errors, []);
    await page.close();
});

// Whatever the side beside or below the canvas holds, as the question opens
// the typed line, none of it is above where its scroll starts.
test('the message and the typed line are within reach, upright and turned', async () => {
    for (const [width, height] of [[390, 844], [844, 390], [667, 375]]) {
        const page = await phone(width, height);
        const out = await page.evaluate(() => {
            const side = document.getElementById('side');
            side.scrollTop = 0;
            const top = side.getBoundingClientRect().top;
            return Array.from(side.children).filter((c) => c.offsetParent)
                .filter((c) => c.getBoundingClientRect().top < top - 0.5).map((c) => c.id);
        });
        assert.deepEqual(out, [], width + 'x' + height + ': above the reach of the scroll');
        assert.equal(await page.locator('#type-line').isVisible(), true);
        assert.deepEqual(page.errors, []);
        await page.close();
    }
});

test('a held pad button repeats as a held key, after half a second', async () => {
    const page = await phone(390, 844);
    await typeLine(page, 'n');
    await t.untilScreenHas(page, 'Screen number:');
    const at = await centre(page, '#touch-pad .left');
    const before = await page.evaluate(() => window.gamePage.keys.length);
    await page.cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [at] });
    await t.until(page, 'four repeats',
        (p) => p.evaluate((n) => window.gamePage.keys.length >= n + 5, before));
    await page.cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    const sent = await page.evaluate((n) => window.gamePage.keys.slice(n), before);
    assert.ok(sent.every((k) => k.key === 'ArrowLeft'), JSON.stringify(sent));
    const gaps = sent.slice(1).map((k, i) => k.at - sent[i].at);
    assert.ok(gaps[0] >= 495, 'the first repeat came after ' + gaps[0] + ' ms');
    for (const gap of gaps.slice(1)) assert.ok(gap >= 85, 'a repeat came after ' + gap + ' ms');
    // Let go, it stops.
    const held = await page.evaluate(() => window.gamePage.keys.length);
    await t.until(page, 'a repeat\'s time passed', (p) => p.evaluate(
        (since) => performance.now() - since > 300, sent[sent.length - 1].at));
    assert.ok(await page.evaluate(() => window.gamePage.keys.length) <= held + 1);

    // A swipe on the canvas is one arrow, the way it went.
    const canvas = await centre(page, '#screen');
    const swipes = [[80, 0, 'ArrowRight'], [0, -60, 'ArrowUp'], [5, 8, null]];
    for (const [dx, dy, key] of swipes) {
        const n = await page.evaluate(() => window.gamePage.keys.length);
        await page.cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [canvas] });
        await page.cdp.send('Input.dispatchTouchEvent', { type: 'touchMove',
            touchPoints: [{ x: canvas.x + dx, y: canvas.y + dy }] });
        await page.cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
        const got = await page.evaluate((m) => window.gamePage.keys.slice(m).map((k) => k.key), n);
        assert.deepEqual(got, key ? [key] : [], 'a swipe of ' + dx + ',' + dy);
    }
    assert.equal((await layout(page)).scrolled, 0);
    assert.deepEqual(page.errors, []);
    await page.close();
});

test('the pad shows only on a touch screen, or when asked for', async () => {
    const cases = [
        { touch: false, query: '', shown: false },
        { touch: false, query: '?touch=1', shown: true },
        { touch: true, query: '', shown: true },
    ];
    for (const c of cases) {
        const page = c.touch ? await phone(390, 844, c.query)
            : t.watchErrors(await session.browser.newPage());
        if (!c.touch) {
            await page.goto(session.server.url + c.query);
            await t.untilScreenHas(page, question);
        }
        assert.equal(await page.locator('#touch-pad').isVisible(), c.shown, JSON.stringify(c));
        // Every button says what it is to a screen reader.
        const labels = await page.locator('#touch-pad button').evaluateAll(
            (all) => all.map((b) => b.getAttribute('aria-label')));
        assert.deepEqual(labels, ['Up', 'Left', 'Right', 'Down', 'Q: quit',
            'Space: force a pick-up', 'Enter', 'Space: pause or go on', 'Minus: slower',
            'Plus: faster', 'Q: end the replay']);
        assert.deepEqual(page.errors, []);
        await page.close();
    }
});
