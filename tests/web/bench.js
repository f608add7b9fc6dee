// SPDX-License-Identifier: GPL-2.0-or-later
// The web edition's figures for `make bench`, as a visitor's browser sees
// them: node bench.js [RUNS] prints one JSON object of samples. Each run is a
// fresh browser on the site served from 127.0.0.1:
// - question: milliseconds from the navigation's start until the page's text
//   holds the question, on a first visit;
// - offlineQuestion: the same on a later visit with the server stopped, from
//   the copy the page keeps;
// - waitingCpu: the renderer process's CPU time over 5 s while the game
//   waits at a key in play, as % of one core;
// - keyToCanvas: milliseconds from each key event (sent through the
//   DevTools protocol's input events) to the first frame callback after the
//   canvas changed, for 60 steps to a free cell and back;
// - touchToCanvas: the same from each touch on the touch pad's arrows, on a
//   phone's screen with touch;
// - bytes: every file fetched on the first visit, the copy kept for offline
//   play included, compressed with gzip -9, summed;
// - recordingBytes: the bytes the page holds of a ten-minute game's
//   recording, from what this run's recording holds: its files at the start
//   of play, with what it gains a second while the game waits (measured over
//   the 5 s at a key) times 600, and what it gains a key (over the 60 steps)
//   times 3,000, a key every 0.2 s.
'use strict';
const zlib = require('node:zlib');
const { chromium } = require('playwright-core');
const t = require('./support.js');

const question = 'Do you require VGA graphics mode ?';

// Notes the moment the page's text first holds the question, and for each key
// the time to the frame that shows its change.
function watchPage(questionText) {
    window.benchFigures = { question: null, keyToCanvas: [], touchToCanvas: [] };
    const look = () => {
        const text = document.getElementById('screen-text');
        if (!text) return;
        new MutationObserver(() => {
            if (window.benchFigures.question === null && text.textContent.includes(questionText))
                window.benchFigures.question = performance.now();
        }).observe(text, { childList: true, characterData: true, subtree: true });
    };
    document.addEventListener('DOMContentLoaded', look);
    const timeToFrame = (into) => () => {
        const pressed = performance.now();
        const before = window.gamePage.pictures;
        const frame = () => {
            if (window.gamePage.pictures > before)
                window.benchFigures[into].push(performance.now() - pressed);
            else if (performance.now() - pressed < 2000)
                requestAnimationFrame(frame);
        };
        requestAnimationFrame(frame);
    };
    window.addEventListener('keydown', timeToFrame('keyToCanvas'), true);
    window.addEventListener('pointerdown', (e) => {
        if (e.pointerType === 'touch' && e.target.closest('#touch-pad')) timeToFrame('touchToCanvas')();
    }, true);
}

async function rendererCpuSeconds(cdp) {
    const info = await cdp.send('SystemInfo.getProcessInfo');
    return info.processInfo.filter((p) => p.type === 'renderer')
        .reduce((sum, p) => sum + p.cpuTime, 0);
}

// Taps the touch pad's arrows, left and right in turn, each once its step is
// drawn, on a page in a phone's shape.
async function touchSteps(context, url, figures) {
    const page = await context.newPage();
    const cdp = await context.newCDPSession(page);
    await cdp.send('Emulation.setDeviceMetricsOverride',
        { width: 390, height: 844, deviceScaleFactor: 2, mobile: true });
    await cdp.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });
    await page.goto(url);
    await t.untilScreenHas(page, question);
    await t.press(page, 'n', 'Enter');
    await t.untilScreenHas(page, 'Screen number:');
    for (let i = 0; i < 60; ++i) {
        const box = await page.locator(i % 2 === 0 ? '#touch-pad .left' : '#touch-pad .right')
            .boundingBox();
        const at = { x: box.x + box.width / 2, y: box.y + box.height / 2 };
        const noted = await page.evaluate(() => window.benchFigures.touchToCanvas.length);
        await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [at] });
        await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
        await t.until(page, 'the step of touch ' + i, (p) => p.evaluate(
            (n) => window.benchFigures.touchToCanvas.length > n, noted), 5);
    }
    figures.touchToCanvas.push(...await page.evaluate(() => window.benchFigures.touchToCanvas));
    await page.close();
}

async function run(figures) {
    const server = await t.serve();
    const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
        '--disable-background-networking', '--disable-component-update', '--disable-sync'];
    if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
    const browser = await chromium.launch({ executablePath: t.chromiumPath(), args: args });
    try {
        const cdp = await browser.newBrowserCDPSession();
        const context = await browser.newContext({ viewport: { width: 1280, height: 1000 } });
        await context.addInitScript(watchPage, question);
        const page = await context.newPage();
        server.served.length = 0;
        await page.goto(server.url);
        await t.untilScreenHas(page, question);
        await t.until(page, 'the question noted',
            (p) => p.evaluate(() => window.benchFigures.question));
        figures.question.push(await page.evaluate(() => window.benchFigures.question));
        // The visit is whole once the copy for offline play is kept.
        await t.until(page, 'the site kept', (p) => p.evaluate(() => window.gamePage.offline === 'kept'));
        figures.bytes.push(server.served.reduce(
            (sum, f) => sum + zlib.gzipSync(f.bytes, { level: 9 }).length, 0));

        await t.press(page, 'n', 'Enter');
        await t.untilScreenHas(page, 'Screen number:');
        // A second for the first screen to settle, then 5 s at a key.
        await new Promise((r) => setTimeout(r, 1000));
        const recorded = () => page.evaluate(() => window.garvolk.recording().bytes.length);
        const atPlay = await recorded();
        const cpuBefore = await rendererCpuSeconds(cdp);
        const from = Date.now();
        await new Promise((r) => setTimeout(r, 5000));
        const cpu = (await rendererCpuSeconds(cdp)) - cpuBefore;
        const waited = (Date.now() - from) / 1000;
        figures.waitingCpu.push(100 * cpu / waited);
        const afterWait = await recorded();

        await page.evaluate(() => { window.benchFigures.keyToCanvas = []; });
        for (let i = 0; i < 60; ++i) {
            const key = i % 2 === 0 ? 'ArrowLeft' : 'ArrowRight';
            const noted = await page.evaluate(() => window.benchFigures.keyToCanvas.length);
            await page.keyboard.press(key);
            await t.until(page, 'the step of ' + key, (p) => p.evaluate(
                (n) => window.benchFigures.keyToCanvas.length > n, noted), 5);
        }
        figures.keyToCanvas.push(...await page.evaluate(() => window.benchFigures.keyToCanvas));
        // The recording hands the page its bytes once a second: the steps'
        // are all in once a second has gone by since the last step.
        await new Promise((r) => setTimeout(r, 1500));
        const afterSteps = await recorded();
        figures.recordingBytes.push(atPlay + (afterWait - atPlay) / waited * 600 +
            (afterSteps - afterWait) / 60 * 3000);
        await touchSteps(context, server.url, figures);

        // The server stopped, a later visit loads from the page's copy.
        server.closeAllConnections();
        await new Promise((resolve) => server.close(resolve));
        await page.goto(server.url);
        await t.untilScreenHas(page, question);
        await t.until(page, 'the question noted',
            (p) => p.evaluate(() => window.benchFigures.question));
        figures.offlineQuestion.push(await page.evaluate(() => window.benchFigures.question));
    } finally {
        await browser.close();
        server.close();
    }
}

(async () => {
    const runs = Number(process.argv[2] || 3);
    const figures = { question: [], offlineQuestion: [], waitingCpu: [], keyToCanvas: [],
                      touchToCanvas: [], bytes: [], recordingBytes: [] };
    for (let i = 0; i < runs; ++i) await run(figures);
    process.stdout.write(JSON.stringify(figures) + '\n');
})().catch((e) => {
    process.stderr.write(String(e && e.stack || e) + '\n');
    process.exit(2);
});
