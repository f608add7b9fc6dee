// SPDX-License-Identifier: GPL-2.0-or-later
// The chart of the visitor's own screens, kept in the browser's storage
// across a reload, and moved between the page and the native game: a native
// chart loaded, played into and downloaded is the chart the native game saves
// of the same ending; a chart a later game would end on is refused, and
// nothing changes.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { execFileSync } = require('node:child_process');
const t = require('./support.js');

const web = t.pageSession();

test('the visitor\'s own screens play, and the chart they write outlives a reload', async () => {
    const files = t.ownScreens([['screen1.asc', t.emptyScreen(), true],
                              ['screen2.asc', t.emptyScreen(), true]]);
    const complete = async (page, name) => {
        await t.openOwn(page, files);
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
    const page = await web.openPage();
    await complete(page, 'Tess Tipper');
    assert.match(await t.screenText(page), /\d \.\s+-?\d+\s+Tess Tipper/);
    await t.press(page, 'Space');
    await t.untilScreenHas(page, 'Do you wish to play again?');
    await t.press(page, 'n', 'Enter');
    assert.equal((await t.ended(page)).status, 0);

    // A reload, and the same screens again: the same score no longer
    // qualifies, as the chart is the one kept.
    await page.reload();
    await t.untilScreenHas(page, t.question);
    await complete(page, null);
    assert.match(await t.screenText(page), /\d \.\s+-?\d+\s+Tess Tipper/);
    // Shipped screens asks before it ends the game in play: a no keeps it.
    const started = await page.evaluate(() => window.gamePage.started);
    for (const answer of ['dismiss', 'accept']) {
        const asked = new Promise((resolve) => page.once('dialog', (d) => {
            resolve(d.message());
            d[answer]();
        }));
        await page.locator('#shipped-screens').click();
        assert.match(await asked, /End the game in play/);
    }
    // The no left the game as it was; the yes started the shipped screens,
    // which keep a chart of their own.
    await t.untilScreenHas(page, t.question);
    assert.equal(await page.evaluate(() => window.gamePage.started), started + 1);
    await page.close();
});

// The chart the native game saves in a folder holding chart (none when
// null) once a later game ends with score and name.
function nativeChart(chart, score, name) {
    const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'garvolk-chart-'));
    if (chart !== null) fs.writeFileSync(path.join(folder, 'highscr.dat'), chart);
    execFileSync(path.join(t.build, 'tests', 'web_native_chart'), [folder, String(score), name]);
    const saved = fs.readFileSync(path.join(folder, 'highscr.dat'));
    fs.rmSync(folder, { recursive: true, force: true });
    return saved;
}

async function downloaded(page) {
    const [download] = await Promise.all([page.waitForEvent('download'),
        page.click('#download-chart')]);
    return fs.readFileSync(await download.path());
}

// Loads a chart file; the questions the page asks meanwhile, each answered
// with yes, are kept in page.asked.
async function loadChart(page, file) {
    if (!page.asked) {
        page.asked = [];
        page.on('dialog', (dialog) => { page.asked.push(dialog.message()); dialog.accept(); });
    }
    await page.locator('#load-chart').setInputFiles(file);
}

test('a native chart loaded, played into and downloaded is the native game\'s save', async () => {
    const native = nativeChart(null, 100, 'Nat Native');
    const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'garvolk-chart-'));
    const file = path.join(folder, 'highscr.dat');
    fs.writeFileSync(file, native);
    const screens = t.ownScreens([1, 2].map((n) => ['screen' + n + '.asc', t.emptyScreen(), true]));
    const page = await web.openPage();
    await t.openOwn(page, screens);
    await loadChart(page, file);
    await t.untilMessage(page, /The chart of the screens in play is highscr\.dat now/);
    assert.equal(page.asked.length, 1);
    assert.deepEqual(await downloaded(page), native);

    // A game played on it, and the chart downloaded after its save.
    await t.press(page, 'n', 'Enter');
    await t.untilScreenHas(page, 'Your final score was:');
    const score = Number((await t.screenText(page)).match(/Your final score was:\s+(-?\d+)/)[1]);
    await t.press(page, 'Space');
    await t.untilScreenHas(page, 'What is your name?');
    await page.keyboard.type('Web Walker');
    await t.press(page, 'Enter');
    await t.untilScreenHas(page, 'HIGH SCORE CHART');
    await t.pastChart(page);
    const played = await downloaded(page);
    assert.deepEqual(played, nativeChart(native, score, 'Web Walker'));
    assert.match(played.toString('latin1'), /"Nat Native",100/);

    // A chart a later game would end on is refused with the game's words,
    // and the chart stays as it was.
    const damaged = [
        ['"Ann",300\r\n"Bob",200\r\n', /error 62: Input past end of file in highscr\.dat/],
        ['"Ann",300\r\n"Bob",40000\r\n"Cy",100\r\n', /error 6: Overflow in highscr\.dat/],
    ];
    for (const [text, said] of damaged) {
        fs.writeFileSync(file, text);
        await loadChart(page, file);
        await t.untilMessage(page, said);
        assert.equal(page.asked.length, 1, 'a damaged chart asked about');
        assert.match(await page.locator('#message').textContent(), /the chart is as it was/);
        assert.deepEqual(await downloaded(page), played);
    }
    assert.deepEqual(page.errors, []);
    await page.close();
    fs.rmSync(folder, { recursive: true, force: true });
});
