// SPDX-License-Identifier: GPL-2.0-or-later
// What every web test shares: the site served on a port of its own on
// 127.0.0.1, Debian's Chromium started headless with a fresh profile, and
// waits that look at the page until a clock deadline.
'use strict';
const { chromium } = require('playwright-core');
const fs = require('node:fs');
const http = require('node:http');
const os = require('node:os');
const path = require('node:path');
const { execFileSync } = require('node:child_process');

const site = path.resolve(process.env.WEB_SITE || path.join(__dirname, '../../build-web/site'));

const types = {
    '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.css': 'text/css',
    '.wasm': 'application/wasm', '.txt': 'text/plain', '.png': 'image/png',
    '.webmanifest': 'application/manifest+json',
};

// A static server of the site folder, as any web server would serve it, with
// the content types given over its own. The bytes of every response are kept
// for the benchmark.
function serve(root = site, typesGiven = {}) {
    const server = http.createServer((request, response) => {
        const name = decodeURIComponent(new URL(request.url, 'http://x').pathname);
        const file = path.join(root, name.endsWith('/') ? name + 'index.html' : name);
        if (!file.startsWith(root) || !fs.existsSync(file) || fs.statSync(file).isDirectory()) {
            response.writeHead(404);
            response.end();
            return;
        }
        const type = { ...types, ...typesGiven }[path.extname(file)] || 'application/octet-stream';
        response.writeHead(200, { 'Content-Type': type, 'Cache-Control': 'no-cache' });
        const bytes = fs.readFileSync(file);
        server.served.push({ name: name, bytes: bytes });
        response.end(bytes);
    });
    server.served = [];
    return new Promise((resolve) => server.listen(0, '127.0.0.1', () => {
        server.url = 'http://127.0.0.1:' + server.address().port + '/';
        resolve(server);
    }));
}

// Debian's Chromium, found on PATH, never a browser of the driver's own.
function chromiumPath() {
    return execFileSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).trim();
}

async function launch() {
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'garvolk-web-'));
    const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
        '--disable-background-networking', '--disable-component-update', '--disable-sync'];
    // Chromium's sandbox cannot start as root.
    if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
    // The fresh profile is the browser's --user-data-dir.
    const context = await chromium.launchPersistentContext(profile, {
        executablePath: chromiumPath(), headless: true, args: args,
        viewport: { width: 1280, height: 1000 },
    });
    context.profile = profile;
    const close = context.close.bind(context);
    context.close = async () => {
        await close();
        fs.rmSync(profile, { recursive: true, force: true });
    };
    return context;
}

// Waits until check(page) gives something true, looking again every 20 ms,
// and fails with what the page shows once the deadline has passed.
async function until(page, what, check, seconds = 20) {
    const deadline = Date.now() + seconds * 1000;
    for (;;) {
        const found = await check(page);
        if (found) return found;
        if (Date.now() > deadline) {
            const text = await page.locator('#screen-text').textContent().catch(() => '');
            const said = await page.locator('#message').textContent().catch(() => '');
            throw new Error('waited ' + seconds + ' s in vain for ' + what + '\nmessage: ' +
                said + '\nscreen:\n' + text);
        }
        await new Promise((r) => setTimeout(r, 20));
    }
}

function screenText(page) {
    return page.locator('#screen-text').textContent();
}

// Waits until the screen's text holds the words.
function untilScreenHas(page, words, seconds) {
    return until(page, JSON.stringify(words),
        async (p) => ((await screenText(p)).includes(words) ? true : false), seconds);
}

// Types keys as a visitor does, one real key event each.
async function press(page, ...keys) {
    for (const key of keys) await page.keyboard.press(key);
}

// Collects what the page reports as an error, thrown or in its console, for
// a test to find none.
function watchErrors(page) {
    page.errors = [];
    page.on('pageerror', (e) => page.errors.push(String(e)));
    page.on('console', (m) => { if (m.type() === 'error') page.errors.push(m.text()); });
    return page;
}

module.exports = { site, serve, launch, until, untilScreenHas, screenText, press, chromiumPath,
    watchErrors };

// --- What the test files share ----------------------------------------------
// Each test file runs in a process of its own, side by side with the others,
// with its own server on a port of its own and its own browser.

// The native build whose tools make the fixtures, and the source tree.
const build = path.resolve(process.env.GARVOLK_BUILD || path.join(__dirname, '../../build'));
const source = path.resolve(__dirname, '../..');
const question = 'Do you require VGA graphics mode ?';

// The site's server and a browser for the tests of the file that calls it,
// started before its first test and taken down after its last.
function pageSession() {
    const test = require('node:test');
    const session = {};
    test.before(async () => {
        session.server = await serve();
        session.browser = await launch();
    });
    test.after(async () => {
        await session.browser.close();
        session.server.close();
    });
    // No page a test opened met an error, thrown or in its console.
    session.pages = [];
    test.afterEach(() => {
        const met = session.pages.flatMap((p) => p.errors);
        session.pages = [];
        if (met.length) throw new Error('the page met errors:\n' + met.join('\n'));
    });
    // A new tab at the site, once it asks its question; the page's uncaught
    // errors and its console's errors are kept in page.errors.
    session.openPage = async () => {
        const page = watchErrors(await session.browser.newPage());
        session.pages.push(page);
        await page.goto(session.server.url);
        await untilScreenHas(page, question);
        return page;
    };
    return session;
}

// Opens the visitor's own screens and waits for the program that plays them
// to ask its question (not the question of the program before it).
async function openOwn(page, files) {
    const before = await page.evaluate(() => window.gamePage.started);
    await page.locator('#open-screens').setInputFiles(files);
    await until(page, 'the program of the screens opened',
        (p) => p.evaluate((n) => window.gamePage.started > n, before));
    await untilScreenHas(page, question);
}

function ended(page) {
    return until(page, 'the end of the program', (p) => p.evaluate(() => window.gamePage.ended));
}

// The moves of the route the native solver finds, as arrow keys.
function route(screen) {
    const said = execFileSync(path.join(build, 'garvolk-screen'), ['solve', screen],
        { encoding: 'utf8' });
    const moves = said.match(/moves: (.*)/)[1].trim().split(/\s+/);
    const arrows = { U: 'ArrowUp', D: 'ArrowDown', L: 'ArrowLeft', R: 'ArrowRight' };
    const keys = [];
    for (const move of moves)
        for (let i = 0; i < Number(move.slice(1)); ++i) keys.push(arrows[move[0]]);
    return keys;
}

// Screen files of the visitor's own in a folder of their own: signed by the
// native screen tool, or as given.
function ownScreens(screens) {
    const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'garvolk-own-'));
    const files = [];
    for (const [name, text, sign] of screens) {
        const file = path.join(folder, name);
        fs.writeFileSync(file, text, 'latin1');
        if (sign) execFileSync(path.join(build, 'garvolk-screen'), ['sign', file]);
        files.push(file);
    }
    return files;
}

// A screen without bins or liners: it is cleared the moment it is drawn.
function emptyScreen() {
    let text = '0\r\n1,0,100\r\n';
    for (let i = 0; i < 32; ++i) text += ' '.repeat(40) + '\r\n';
    return text;
}

// Plays the visitor's own screens of empty screens to the chart: the name
// typed when one is given (the score qualifies), and the chart shown. atScore,
// when given, runs while the final score is shown.
async function playToChart(page, files, name, atScore) {
    await openOwn(page, files);
    await press(page, 'n', 'Enter');
    await untilScreenHas(page, 'Your final score was:', 60);
    if (atScore) await atScore();
    await press(page, 'Space');
    if (name !== null) {
        await untilScreenHas(page, 'What is your name?');
        await page.keyboard.type(name);
        await press(page, 'Enter');
    }
    await untilScreenHas(page, 'HIGH SCORE CHART');
}

// A key at the chart, and the screen's text once the game asks for another.
async function pastChart(page) {
    await press(page, 'Space');
    await untilScreenHas(page, 'Do you wish to play again?');
    return screenText(page);
}

// Waits until the page's message matches.
function untilMessage(page, pattern, seconds) {
    return until(page, 'a message like ' + pattern, async (p) =>
        pattern.test(await p.locator('#message').textContent()), seconds);
}

// `make web-serve`'s server of the site on a port of its own, which sends
// each file's compressed copy to a browser that takes gzip: resolves to it
// once it has said its address, with close() to end it.
function webServe(root = site) {
    const { spawn } = require('node:child_process');
    const server = spawn('python3', [path.join(source, 'scripts', 'web-serve'), '--port', '0', root],
        { stdio: ['ignore', 'pipe', 'ignore'] });
    return new Promise((resolve, reject) => {
        let said = '';
        server.stdout.on('data', (d) => {
            said += d;
            const m = said.match(/http:\/\/127\.0\.0\.1:\d+\//);
            if (m) resolve({ url: m[0], close: () => server.kill() });
        });
        server.on('exit', (code) => reject(new Error('web-serve ended with ' + code)));
    });
}

Object.assign(module.exports, { build, source, question, pageSession, openOwn, ended, route,
    ownScreens, emptyScreen, playToChart, pastChart, untilMessage, webServe });

// The canvas as 640x480 palette numbers, one hex digit a pixel, row after
// row ('?' for a colour outside the palette).
function canvasColours(page) {
    return page.evaluate(() => {
        const palette = ['000000', '0000aa', '00aa00', '00aaaa', 'aa0000', 'aa00aa', 'aa5500',
            'aaaaaa', '555555', '5555ff', '55ff55', '55ffff', 'ff5555', 'ff55ff', 'ffff55', 'ffffff'];
        const data = document.getElementById('screen').getContext('2d')
            .getImageData(0, 0, 640, 480).data;
        const hex = (v) => v.toString(16).padStart(2, '0');
        let out = '';
        for (let i = 0; i < data.length; i += 4) {
            const n = palette.indexOf(hex(data[i]) + hex(data[i + 1]) + hex(data[i + 2]));
            out += n < 0 ? '?' : n.toString(16);
        }
        return out;
    });
}

// A PNG of 8-bit palette entries, as the native tests write their golden
// images, as the same 640x480 hex digits; each entry is its palette number.
function goldenColours(file) {
    const zlib = require('node:zlib');
    const png = fs.readFileSync(file);
    let at = 8;
    let width = 0, height = 0;
    const data = [];
    while (at < png.length) {
        const length = png.readUInt32BE(at);
        const type = png.toString('latin1', at + 4, at + 8);
        const body = png.subarray(at + 8, at + 8 + length);
        if (type === 'IHDR') {
            width = body.readUInt32BE(0);
            height = body.readUInt32BE(4);
            if (body[8] !== 8 || body[9] !== 3 || body[12] !== 0)
                throw new Error(file + ': not an 8-bit palette PNG');
        }
        if (type === 'IDAT') data.push(body);
        at += 12 + length;
    }
    const raw = zlib.inflateSync(Buffer.concat(data));
    const out = Buffer.alloc(width * height);
    for (let y = 0; y < height; ++y) {
        const filter = raw[y * (width + 1)];
        for (let x = 0; x < width; ++x) {
            const v = raw[y * (width + 1) + 1 + x];
            const left = x > 0 ? out[y * width + x - 1] : 0;
            const up = y > 0 ? out[(y - 1) * width + x] : 0;
            const corner = x > 0 && y > 0 ? out[(y - 1) * width + x - 1] : 0;
            let p = 0;
            if (filter === 1) p = left;
            else if (filter === 2) p = up;
            else if (filter === 3) p = (left + up) >> 1;
            else if (filter === 4) {
                const e = left + up - corner;
                const [a, b, c] = [Math.abs(e - left), Math.abs(e - up), Math.abs(e - corner)];
                p = a <= b && a <= c ? left : b <= c ? up : corner;
            }
            out[y * width + x] = (v + p) & 0xff;
        }
    }
    return Array.from(out, (n) => n.toString(16)).join('');
}

module.exports.canvasColours = canvasColours;
module.exports.goldenColours = goldenColours;
