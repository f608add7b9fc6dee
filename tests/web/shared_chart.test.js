// SPDX-License-Identifier: GPL-2.0-or-later
// The page served by the real chart server (garvolk-chart serve --site): a
// game played in it and sent is verified, stored, ranked and listed; its
// recording comes back byte for byte as it was sent; and its watch link on
// the board plays it in the page to its end.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const readline = require('node:readline');
const { spawn } = require('node:child_process');
const t = require('./support.js');

const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'garvolk-shared-'));
let server = null;
let origin = '';

// The server on a port it picks, which its first line names.
test.before(async () => {
    server = spawn(path.join(t.build, 'garvolk-chart'), ['serve', '--listen', '127.0.0.1:0',
        '--database', 'sqlite:' + path.join(folder, 'chart.db'), '--site', t.site,
        '--screens', path.join(t.build, 'play'), '--rate', '0'], { stdio: ['ignore', 'pipe', 'inherit'] });
    const first = await new Promise((resolve, reject) => {
        const lines = readline.createInterface({ input: server.stdout });
        lines.once('line', resolve);
        server.once('exit', (code) => reject(new Error('garvolk-chart serve ended with ' + code)));
    });
    origin = /serving (http:\/\/127\.0\.0\.1:\d+)\//.exec(first)[1];
});
test.after(() => {
    if (server) server.kill();
    fs.rmSync(folder, { recursive: true, force: true });
});

async function json(address) {
    const response = await fetch(origin + address);
    assert.equal(response.status, 200, address);
    return response.json();
}

test('a game sent from the page is ranked, listed, kept byte for byte and watched from its link', async () => {
    const browser = await t.launch();
    try {
        const page = t.watchErrors(await browser.newPage());
        await page.goto(origin + '/play/');
        await t.untilScreenHas(page, t.question);
        await t.until(page, 'the shared chart found', (p) => p.locator('#shared-chart').isVisible());
        await t.openOwn(page, t.ownScreens([['screen1.asc', t.emptyScreen(), true],
                                            ['screen2.asc', t.emptyScreen(), true]]));
        await t.press(page, 'n', 'Enter');
        await t.untilScreenHas(page, 'Your final score was:');
        await t.press(page, 'Space');
        await t.untilScreenHas(page, 'What is your name?');
        await page.keyboard.type('Cleo Chart');
        await t.press(page, 'Enter');
        await t.untilScreenHas(page, 'HIGH SCORE CHART');
        const score = Number(/(\d+)\s+Cleo Chart/.exec(await t.screenText(page))[1]);

        const sent = page.waitForRequest((r) => r.url().endsWith('/api/runs') && r.method() === 'POST');
        await page.locator('#submit-run').click();
        const body = (await sent).postDataBuffer();
        await t.until(page, 'the verified rank', async (p) =>
            /Verified and placed: rank 1 on the shared chart: Cleo Chart, \d+ points, 2 screens, completed/
                .test(await p.locator('#message').textContent()), 30);
        assert.deepEqual(page.errors, []);

        // Listed on its board, with the score the replay found.
        const { boards } = await json('/api/boards');
        const board = boards.find((b) => b.runs === 1);
        assert.ok(board, JSON.stringify(boards));
        const listed = (await json('/api/boards/' + board.id + '/runs')).runs;
        assert.equal(listed.length, 1);
        assert.equal(listed[0].name, 'Cleo Chart');
        assert.equal(listed[0].score, score);
        assert.equal(listed[0].rank, 1);
        // The recording as it was sent.
        const kept = Buffer.from(await (await fetch(origin + '/runs/' + listed[0].id + '.rec')).arrayBuffer());
        assert.ok(kept.equals(body), 'the stored recording differs from the one sent');

        // Its watch link, from its board's page (linked from the shipped
        // board's), plays it to its end.
        assert.match(await (await fetch(origin + '/')).text(), new RegExp('/boards/' + board.id));
        const link = '/play/index.html#watch=/runs/' + listed[0].id + '.rec';
        assert.ok((await (await fetch(origin + '/boards/' + board.id)).text())
            .includes('href="' + link + '"'), 'the board has no watch link ' + link);
        const watcher = t.watchErrors(await browser.newPage());
        await watcher.goto(origin + link);
        await t.until(watcher, 'the replay', (p) =>
            p.evaluate(() => document.body.classList.contains('watching')));
        await t.press(watcher, '+', '+', '+', '+');
        await t.untilScreenHas(watcher, 'The recording was cut short here.', 30);
        await t.press(watcher, 'Space');
        await t.until(watcher, 'the end said', async (p) =>
            /End of the recording: the recording was cut short here\./
                .test(await p.locator('#message').textContent()));
        assert.deepEqual(watcher.errors, []);
    } finally {
        await browser.close();
    }
});
