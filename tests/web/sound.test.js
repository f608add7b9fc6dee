// SPDX-License-Identifier: GPL-2.0-or-later
// The page's sound is the native speaker's voice, sample for sample as it
// plays: the completion tune, and the siren of the dog ending however busy
// the page is drawing the chart meanwhile.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { execFileSync } = require('node:child_process');
const t = require('./support.js');

const web = t.pageSession();

// A tab that keeps the sound it plays, at its question.
async function listeningPage() {
    const page = await web.browser.newPage();
    page.errors = [];
    page.on('pageerror', (e) => page.errors.push(String(e)));
    await page.goto(web.server.url + '?keep-sound');
    await t.untilScreenHas(page, t.question);
    return page;
}

// What the page played, once its sound has gone to sleep: the blocks put
// together where each was played on the sound's clock, so a block handed
// over late shows as the silence it left.
async function playedSound(page) {
    await t.until(page, 'the sound asleep', (p) => p.evaluate(() =>
        window.gamePage.sound.length > 0 && window.gamePage.soundState() === 'suspended'), 30);
    return page.evaluate(() => {
        const blocks = window.gamePage.sound.slice().sort((a, b) => a.frame - b.frame);
        const first = blocks[0].frame;
        const last = blocks[blocks.length - 1];
        const samples = new Array(last.frame + last.samples.length - first).fill(0);
        for (const block of blocks)
            block.samples.forEach((x, i) => { samples[block.frame - first + i] = x; });
        return { rate: window.gamePage.soundRate, samples: samples };
    });
}

// The native voice's rendering of the same sound at the page's rate.
function nativeSound(rate, ...what) {
    const file = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'garvolk-tune-')), 'tune.f32');
    execFileSync(path.join(t.build, 'tests', 'web_tune_samples'), [String(rate), file, ...what]);
    const bytes = fs.readFileSync(file);
    fs.rmSync(path.dirname(file), { recursive: true, force: true });
    return new Float32Array(bytes.buffer, bytes.byteOffset, bytes.length / 4);
}

// Where notes start after a silence: what a listener would hear as a gap.
function onsets(xs, from) {
    const found = [];
    let quiet = 0;
    for (let i = from; i < xs.length; ++i) {
        if (Math.abs(xs[i]) < 1e-6) { ++quiet; continue; }
        if (quiet > 48) found.push(i - from);
        quiet = 0;
    }
    return found.join(' ');
}

// The page's sound from its first sound on is the native one, sample for
// sample, and nothing sounds after it.
function assertSameSound({ rate, samples }, native) {
    const first = samples.findIndex((x) => Math.abs(x) >= 1e-6);
    assert.ok(first >= 0, 'the page played no sound');
    assert.ok(native.length > rate, 'the native sound is shorter than a second');
    let worst = 0;
    let worstAt = 0;
    for (let i = 0; i < native.length; ++i) {
        const web = first + i < samples.length ? samples[first + i] : 0;
        if (Math.abs(web - native[i]) > worst) {
            worst = Math.abs(web - native[i]);
            worstAt = i;
        }
    }
    assert.ok(worst < 1e-3, 'the page\'s sound differs by ' + worst + ' at sample ' + worstAt +
        ' of ' + native.length + '\nsilences end, the page: ' + onsets(samples, first) +
        '\nsilences end, natively: ' + onsets(native, 0));
    const after = samples.slice(first + native.length);
    assert.ok(after.every((x) => Math.abs(x) < 1e-6), 'a sound after it');
}

test('the completion tune the page plays is the native speaker\'s voice', async () => {
    const files = t.ownScreens([['screen1.asc', t.emptyScreen(), true]]);
    const page = await listeningPage();
    await t.openOwn(page, files);
    // The first key starts the page's sound; the screen is cleared at once.
    await t.press(page, 'n', 'Enter');
    await t.untilScreenHas(page, 'Your final score was:');
    // The quiet speaker lets the page's sound sleep, as a card handed nothing.
    const played = await playedSound(page);
    assertSameSound(played, nativeSound(played.rate));
    assert.deepEqual(page.errors, []);
    await page.close();
});

test('the siren plays on without a gap while the page draws the chart', async () => {
    // A dog beside the dump point, and a bin far off so the screen is not
    // cleared at once.
    const rows = t.emptyScreen().split('\r\n');
    rows[2] = ' \x01' + ' '.repeat(38);
    rows[33] = ' '.repeat(20) + '\x99' + ' '.repeat(19);
    const files = t.ownScreens([['screen1.asc', rows.join('\r\n'), true]]);
    const page = await listeningPage();
    // The page's thread held up a tenth of a second where the chart is
    // drawn, as on a slow device.
    await page.evaluate(() => {
        const text = document.getElementById('screen-text');
        const slow = new MutationObserver(() => {
            if (!text.textContent.includes('HIGH SCORE CHART')) return;
            slow.disconnect();
            const until = performance.now() + 100;
            while (performance.now() < until);
        });
        slow.observe(text, { childList: true, characterData: true, subtree: true });
    });
    await t.openOwn(page, files);
    await t.press(page, 'n', 'Enter');
    await t.untilScreenHas(page, 'Screen number:');
    await t.press(page, 'ArrowRight');
    await t.untilScreenHas(page, 'savaged by a dog');
    // A key once the siren sounds ends it with its first sweep; the chart is
    // drawn while its last tones play.
    await t.until(page, 'the siren', (p) => p.evaluate(() => window.gamePage.sound.length > 0));
    await t.press(page, 'Space');
    await t.untilScreenHas(page, 'HIGH SCORE CHART');
    const played = await playedSound(page);
    assertSameSound(played, nativeSound(played.rate, 'siren'));
    assert.deepEqual(page.errors, []);
    await page.close();
});
