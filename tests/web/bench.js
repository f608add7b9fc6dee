// SPDX-License-Identifier: GPL-2.0-or-later
// The web edition's figures for `make bench`, as a visitor's browser sees
// them: node bench.js [RUNS] prints one JSON object of samples. Each run is a
// fresh browser on the site served from 127.0.0.1:
// - question: milliseconds from the navigation's start until the page's text
//   holds the question;
// - waitingCpu: the renderer process's CPU time over 5 s while the game
//   waits at a key in play, as % of one core;
// - keyToCanvas: milliseconds from each key event (sent through the
//   DevTools protocol's input events) to the first frame callback after the
//   canvas changed, for 60 steps to a free cell and back;
// - bytes: every file fetched, compressed with gzip -9, summed.
'use strict';
const zlib = require('node:zlib');
const { chromium } = require('playwright-core');
const t = require('./support.js');

const question = 'Do you require VGA graphics mode ?';

// Notes the moment the page's text first holds the question, and for each key
// the time to the frame that shows its change.
function watchPage(questionText) {
    window.benchFigures = { question: null, keyToCanvas: [] };
    const look = () => {
        const text = document.getElementById('screen-text');
        if (!text) return;
        new MutationObserver(() => {
            if (window.benchFigures.question === null && text.textContent.includes(questionText))
                window.benchFigures.question = performance.now();
        }).observe(text, { childList: true, characterData: true, subtree: true });
    };
    document.addEventListener('DOMContentLoaded', look);
    window.addEventListener('keydown', () => {
        const pressed = performance.now();
        const before = window.gamePage.pictures;
        const frame = () => {
            if (window.gamePage.pictures > before)
                window.benchFigures.keyToCanvas.push(performance.now() - pressed);
            else if (performance.now() - pressed < 2000)
                requestAnimationFrame(frame);
        };
        requestAnimationFrame(frame);
    }, true);
}

async function rendererCpuSeconds(cdp) {
    const info = await cdp.send('SystemInfo.getProcessInfo');
    return info.processInfo.filter((p) => p.type === 'renderer')
        .reduce((sum, p) => sum + p.cpuTime, 0);
}

async function run(server, figures) {
    const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
        '--disable-background-networking', '--disable-component-update', '--disable-sync'];
    if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
    const browser = await chromium.launch({ executablePath: t.chromiumPath(), args: args });
    try {
        const cdp = await browser.newBrowserCDPSession();
        const page = await browser.newPage({ viewport: { width: 1280, height: 1000 } });
        await page.addInitScript(watchPage, question);
        server.served.length = 0;
        await page.goto(server.url);
        await t.untilScreenHas(page, question);
        await t.until(page, 'the question noted',
            (p) => p.evaluate(() => window.benchFigures.question));
        figures.question.push(await page.evaluate(() => window.benchFigures.question));
        figures.bytes.push(server.served.reduce(
            (sum, f) => sum + zlib.gzipSync(f.bytes, { level: 9 }).length, 0));

        await t.press(page, 'n', 'Enter');
        await t.untilScreenHas(page, 'Screen number:');
        // A second for the first screen to settle, then 5 s at a key.
        await new Promise((r) => setTimeout(r, 1000));
        const cpuBefore = await rendererCpuSeconds(cdp);
        const from = Date.now();
        await new Promise((r) => setTimeout(r, 5000));
        const cpu = (await rendererCpuSeconds(cdp)) - cpuBefore;
        figures.waitingCpu.push(100 * cpu / ((Date.now() - from) / 1000));

        await page.evaluate(() => { window.benchFigures.keyToCanvas = []; });
        for (let i = 0; i < 60; ++i) {
            const key = i % 2 === 0 ? 'ArrowLeft' : 'ArrowRight';
            const noted = await page.evaluate(() => window.benchFigures.keyToCanvas.length);
            await page.keyboard.press(key);
            await t.until(page, 'the step of ' + key, (p) => p.evaluate(
                (n) => window.benchFigures.keyToCanvas.length > n, noted), 5);
        }
        figures.keyToCanvas.push(...await page.evaluate(() => window.benchFigures.keyToCanvas));
    } finally {
        await browser.close();
    }
}

(async () => {
    const runs = Number(process.argv[2] || 3);
    const figures = { question: [], waitingCpu: [], keyToCanvas: [], bytes: [] };
    const server = await t.serve();
    try {
        for (let i = 0; i < runs; ++i) await run(server, figures);
    } finally {
        server.close();
    }
    process.stdout.write(JSON.stringify(figures) + '\n');
})().catch((e) => {
    process.stderr.write(String(e && e.stack || e) + '\n');
    process.exit(2);
});
