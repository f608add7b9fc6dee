// SPDX-License-Identifier: GPL-2.0-or-later
// The page's sound against the native speaker's.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { execFileSync } = require('node:child_process');
const t = require('./support.js');

const web = t.pageSession();

test('the completion tune the page plays is the native speaker\'s voice', async () => {
    const files = t.ownScreens([['screen1.asc', t.emptyScreen(), true]]);
    const page = await web.browser.newPage();
    await page.goto(web.server.url + '?keep-sound');
    await t.untilScreenHas(page, t.question);
    await t.openOwn(page, files);
    // The first key starts the page's sound; the screen is cleared at once.
    await t.press(page, 'n', 'Enter');
    await t.untilScreenHas(page, 'Your final score was:');
    await t.until(page, 'the tune played out', (p) => p.evaluate(() => {
        const s = window.gamePage.sound;
        if (!s.length) return false;
        const last = s[s.length - 1];
        return window.gamePage.soundTime() >
            last.when + last.samples.length / window.gamePage.soundRate + 0.2;
    }));
    // The blocks handed to Web Audio, each after the one before, rendered
    // offline. (Where each was placed on the sound's clock depends on how
    // busy the machine was, and is not the voice.)
    const { rate, samples } = await page.evaluate(async () => {
        const s = window.gamePage.sound;
        const rate = window.gamePage.soundRate;
        const length = s.reduce((sum, block) => sum + block.samples.length, 0);
        const offline = new OfflineAudioContext(1, length, rate);
        let at = 0;
        for (const block of s) {
            const buffer = offline.createBuffer(1, block.samples.length, rate);
            buffer.copyToChannel(Float32Array.from(block.samples), 0);
            const source = offline.createBufferSource();
            source.buffer = buffer;
            source.connect(offline.destination);
            source.start(at / rate);
            at += block.samples.length;
        }
        const rendered = await offline.startRendering();
        return { rate: rate, samples: Array.from(rendered.getChannelData(0)) };
    });
    const file = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'garvolk-tune-')), 'tune.f32');
    execFileSync(path.join(t.build, 'tests', 'web_tune_samples'), [String(rate), file]);
    const bytes = fs.readFileSync(file);
    const native = new Float32Array(bytes.buffer, bytes.byteOffset, bytes.length / 4);
    const first = samples.findIndex((x) => Math.abs(x) >= 1e-6);
    assert.ok(first >= 0, 'the page played no sound');
    assert.ok(native.length > rate, 'the native tune is shorter than a second');
    let worst = 0;
    let worstAt = 0;
    for (let i = 0; i < native.length; ++i) {
        const web = first + i < samples.length ? samples[first + i] : 0;
        if (Math.abs(web - native[i]) > worst) {
            worst = Math.abs(web - native[i]);
            worstAt = i;
        }
    }
    const onsets = (xs, from) => {
        const found = [];
        let quiet = 0;
        for (let i = from; i < xs.length; ++i) {
            if (Math.abs(xs[i]) < 1e-6) { ++quiet; continue; }
            if (quiet > 48) found.push(i - from);
            quiet = 0;
        }
        return found.join(' ');
    };
    assert.ok(worst < 1e-3, 'the page\'s tune differs by ' + worst + ' at sample ' + worstAt +
        ' of ' + native.length + '\nnotes start, the page: ' + onsets(samples, first) +
        '\nnotes start, natively: ' + onsets(native, 0));
    // Nothing else sounded after it.
    const after = samples.slice(first + native.length);
    assert.ok(after.every((x) => Math.abs(x) < 1e-6), 'a sound after the tune');
    // The quiet speaker lets the page's sound sleep, as a card handed nothing.
    await t.until(page, 'the sound asleep',
        (p) => p.evaluate(() => window.gamePage.soundState() === 'suspended'));
    await page.close();
});
