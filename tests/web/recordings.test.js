// SPDX-License-Identifier: GPL-2.0-or-later
// Recordings both ways: a game played in the page, downloaded so far and
// whole, and checked by the native recorder; a native recording watched in
// the page to its end; a tampered one and one that is no recording reported
// as the native check reports them; a replay that leaves the visitor's charts
// as they were; and a game sent to a shared chart. The site is served under
// /play/ beside a stand-in for the chart server's interface.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const http = require('node:http');
const os = require('node:os');
const path = require('node:path');
const { spawnSync, execFileSync } = require('node:child_process');
const t = require('./support.js');

const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'garvolk-rec-'));
const recorder = path.join(t.build, 'garvolk-recorder');

// What the native recorder's check says of a recording: its lines (without
// the file's name), its complaint, its status.
function nativeCheck(bytes) {
    const file = path.join(folder, 'checked-' + process.hrtime.bigint() + '.rec');
    fs.writeFileSync(file, bytes);
    const run = spawnSync(recorder, ['replay', file, '--check'], { encoding: 'utf8' });
    const strip = (text) => text.split(file + ': ').join('');
    return { lines: strip(run.stdout), complaint: strip(run.stderr).replace(/^garvolk: /, '').trim(),
        status: run.status };
}

// The solver's demo of the first shipped screen: a recording made natively.
function nativeDemo() {
    const file = path.join(folder, 'demo.rec');
    if (!fs.existsSync(file))
        execFileSync(path.join(t.build, 'garvolk-screen'),
            ['solve', path.join(t.build, 'play', 'screen1.asc'), '--record', file]);
    return fs.readFileSync(file);
}

// The demo with one of its late keys turned the other way.
function tampered(demo) {
    const bytes = Buffer.from(demo);
    const keys = [];
    for (let i = 0; i + 3 < bytes.length; ++i)
        if (bytes[i] === 0x11 && bytes[i + 1] === 2 && bytes[i + 2] === 0 &&
            (bytes[i + 3] === 0x4b || bytes[i + 3] === 0x4d)) keys.push(i + 3);
    const at = keys[keys.length - 10];
    bytes[at] = bytes[at] === 0x4b ? 0x4d : 0x4b;
    return bytes;
}

// The demo with a byte inside its first stored file's deflated bytes
// changed (past the header, the record's tag, name, sizes).
function damaged(demo) {
    const bytes = Buffer.from(demo);
    bytes[bytes.indexOf('\n\n') + 2 + 28] ^= 0x55;
    return bytes;
}

// The site under /play/, recordings under /runs/, and the chart server's
// interface as a stand-in that answers each POST /api/runs with the next
// answer given, keeping what was sent.
function chartServer() {
    const server = http.createServer((request, response) => {
        const url = new URL(request.url, 'http://x');
        const send = (status, body, type = 'application/json') => {
            response.writeHead(status, { 'Content-Type': type, 'Cache-Control': 'no-cache' });
            response.end(body);
        };
        if (url.pathname === '/api/boards') return send(200, '[]');
        if (url.pathname === '/api/runs' && request.method === 'POST') {
            const body = [];
            request.on('data', (c) => body.push(c));
            request.on('end', () => {
                server.sent.push(Buffer.concat(body));
                const [status, answer] = server.answers.shift();
                send(status, JSON.stringify(answer));
            });
            return undefined;
        }
        if (server.runs[url.pathname]) return send(200, server.runs[url.pathname], 'application/octet-stream');
        if (!url.pathname.startsWith('/play/')) return send(404, '{"error": "No such page."}');
        const name = decodeURIComponent(url.pathname.slice('/play'.length));
        const file = path.join(t.site, name.endsWith('/') ? name + 'index.html' : name);
        if (!file.startsWith(t.site) || !fs.existsSync(file) || fs.statSync(file).isDirectory())
            return send(404, '');
        const types = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css',
            '.wasm': 'application/wasm', '.png': 'image/png' };
        return send(200, fs.readFileSync(file), types[path.extname(file)] || 'application/octet-stream');
    });
    server.sent = [];
    server.answers = [];
    server.runs = {};
    return new Promise((resolve) => server.listen(0, '127.0.0.1', () => {
        server.url = 'http://127.0.0.1:' + server.address().port + '/play/';
        resolve(server);
    }));
}

let server;
let browser;
test.before(async () => {
    server = await chartServer();
    browser = await t.launch();
});
test.after(async () => {
    await browser.close();
    server.close();
    fs.rmSync(folder, { recursive: true, force: true });
});

async function openPage(address = server.url, from = browser) {
    const page = t.watchErrors(await from.newPage());
    await page.goto(address);
    return page;
}

async function download(page) {
    const [file] = await Promise.all([page.waitForEvent('download'),
        page.locator('#download-recording').click()]);
    return fs.readFileSync(await file.path());
}

// The bytes the page holds of the recording of its last game.
function recordedSize(page) {
    return page.evaluate(() => window.garvolk.recording().bytes.length);
}

const twoEmpty = () => t.ownScreens([['screen1.asc', t.emptyScreen(), true],
                                     ['screen2.asc', t.emptyScreen(), true]]);

// Plays the two empty screens to the chart, with the name typed.
async function completeWithName(page, name) {
    await t.untilScreenHas(page, t.question);
    await t.openOwn(page, twoEmpty());
    await t.press(page, 'n', 'Enter');
    await t.untilScreenHas(page, 'Your final score was:');
    await t.press(page, 'Space');
    await t.untilScreenHas(page, 'What is your name?');
    await page.keyboard.type(name);
    await t.press(page, 'Enter');
    await t.untilScreenHas(page, 'HIGH SCORE CHART');
}

// Every record of the site's IndexedDB storage, for comparing before and after.
function storage(page) {
    return page.evaluate(async () => {
        const all = {};
        for (const { name } of await indexedDB.databases()) {
            const db = await new Promise((ok, no) => {
                const open = indexedDB.open(name);
                open.onsuccess = () => ok(open.result);
                open.onerror = () => no(open.error);
            });
            for (const store of db.objectStoreNames) {
                const records = await new Promise((ok) => {
                    const got = db.transaction(store).objectStore(store).getAll();
                    got.onsuccess = () => ok(got.result);
                });
                all[name + '/' + store] = JSON.stringify(records, (k, v) =>
                    (v instanceof Uint8Array ? Array.from(v) : v));
            }
            db.close();
        }
        return all;
    });
}

async function watchFile(page, bytes) {
    const file = path.join(folder, 'watched-' + process.hrtime.bigint() + '.rec');
    fs.writeFileSync(file, bytes);
    await page.locator('#open-recording').setInputFiles(file);
}

// Drops a file on the page, as a visitor drags one from their files.
async function dropFile(page, name, bytes) {
    await page.evaluate(([fileName, data]) => {
        const moved = new DataTransfer();
        moved.items.add(new File([new Uint8Array(data)], fileName));
        document.getElementById('screen').dispatchEvent(
            new DragEvent('drop', { dataTransfer: moved, bubbles: true, cancelable: true }));
    }, [name, Array.from(bytes)]);
}

// Watches to the end line, at sixteen times the pace (by the keyboard, or
// by the touch pad's buttons), then ends with a key.
async function watchToEnd(page, words, pad = false) {
    await t.until(page, 'the replay', (p) => p.evaluate(() => document.body.classList.contains('watching')));
    if (pad) {
        // The pad holds the replay's buttons in place of the game's.
        assert.equal(await page.locator('#touch-pad .arrows').isVisible(), false);
        for (let i = 0; i < 4; ++i) await page.locator('#touch-pad [aria-label="Plus: faster"]').click();
    } else {
        await t.press(page, '+', '+', '+', '+');
    }
    // The speed shown as the native replay shows it in its title.
    await t.until(page, 'the speed shown', async (p) =>
        (await p.locator('#replay-state').textContent()) === 'replay ×16');
    await t.untilScreenHas(page, words, 30);
    await t.press(page, 'Space');
    return t.until(page, 'the end of the replay', (p) => p.evaluate(() => window.gamePage.ended));
}

let pageRecording = null;

test('a game played in the page is recorded, so far and whole, and checks natively', async () => {
    const page = await openPage();
    await completeWithName(page, 'Rita Recorder');
    // At the chart, the program still running: the recording so far holds
    // the game ended and its name, and says it was cut short.
    const soFar = nativeCheck(await download(page));
    assert.equal(soFar.status, 0, soFar.complaint);
    assert.match(soFar.lines, /game 1 \(text display\): 2 screens cleared, final score \d+; completed the game; named "Rita Recorder"/);
    assert.match(soFar.lines, /cut short/);
    assert.match(await page.locator('#message').textContent(), /so far/);
    await t.press(page, 'Space');
    await t.untilScreenHas(page, 'Do you wish to play again?');
    await t.press(page, 'n', 'Enter');
    const end = await t.ended(page);
    assert.equal(end.status, 0);
    // Once the program has ended, the whole run: the chart's save through the
    // browser's storage and the end replay as they came.
    pageRecording = await download(page);
    const whole = nativeCheck(pageRecording);
    assert.equal(whole.status, 0, whole.complaint);
    assert.equal(whole.complaint, '');
    assert.match(whole.lines, /final score \d+; completed the game; named "Rita Recorder"/);
    assert.match(whole.lines, /the player answered no to another game/);
    assert.doesNotMatch(whole.lines, /cut short/);
    assert.match(await page.locator('#message').textContent(), /whole recording/);
    assert.deepEqual(page.errors, []);
    await page.close();
});

test('a recording watched in the page plays to its end and leaves the charts alone', async () => {
    const demo = nativeDemo();
    server.runs['/runs/demo.rec'] = demo;
    const cases = [
        // The native demo, from a watch link as the shared chart gives one,
        // on a page with the touch pad.
        { how: 'link', bytes: demo, end: 'End of the recording',
          said: /End of the recording: the recording was stopped while the game went on/ },
        // The page's own game, chart save and all, from a file, chosen or
        // dropped on the page.
        { how: 'file', bytes: () => pageRecording, end: 'End of the recording',
          said: /End of the recording: the player answered no to another game\./ },
        { how: 'drop', bytes: () => pageRecording, end: 'End of the recording',
          said: /End of the recording: the player answered no to another game\./ },
    ];
    for (const c of cases) {
        const page = await openPage(c.how === 'link'
            ? server.url + 'index.html?touch=1#watch=/runs/demo.rec' : server.url);
        // The link's recording is watched in place of the shipped screens.
        if (c.how !== 'link') await t.untilScreenHas(page, t.question);
        const before = c.how === 'link' ? null : await storage(page);
        if (c.how === 'file') await watchFile(page, c.bytes());
        if (c.how === 'drop') await dropFile(page, 'game.rec', c.bytes());
        const end = await watchToEnd(page, c.end, c.how === 'link');
        assert.equal(end.status, 0, c.how);
        assert.match(await page.locator('#message').textContent(), c.said, c.how);
        if (before) assert.deepEqual(await storage(page), before);
        // The restart button plays the game again, recorded afresh.
        await page.locator('#restart').click();
        await t.untilScreenHas(page, t.question);
        assert.equal(await page.locator('#download-recording').isEnabled(), true);
        assert.deepEqual(page.errors, [], c.how);
        await page.close();
    }
});

test('a tampered recording, or none, is reported as the native check reports it', async () => {
    const demo = nativeDemo();
    const cases = [
        { name: 'a key turned', bytes: tampered(demo), said: 'The replay left the recording ' },
        { name: 'no recording', bytes: Buffer.from('GARVOLK? not at all\n'),
          said: 'The recording cannot be watched: ' },
        { name: 'cut in its files', bytes: demo.subarray(0, 200), said: 'The recording cannot be watched: ' },
        // A byte of the first stored file's deflated bytes changed: the
        // page's inflate finds it damaged as zlib does.
        { name: 'a stored file damaged', bytes: damaged(demo), said: 'The recording cannot be watched: ' },
    ];
    const page = await openPage();
    await t.untilScreenHas(page, t.question);
    for (const c of cases) {
        const native = nativeCheck(c.bytes);
        assert.notEqual(native.status, 0, c.name);
        const why = native.complaint.replace(/^the replay left the recording /, '');
        await watchFile(page, c.bytes);
        if (c.name === 'a key turned') await watchToEnd(page, 'The replay left the recording');
        await t.until(page, 'the refusal of ' + c.name, async (p) =>
            (await p.locator('#message').textContent()).includes(c.said + why), 30);
    }
    // An address elsewhere is not fetched.
    await page.goto(server.url + 'index.html#watch=http://127.0.0.2:1/x.rec');
    await t.until(page, 'the address refused', async (p) =>
        /only from this page's own site/.test(await p.locator('#message').textContent()));
    await t.untilScreenHas(page, t.question);
    // An address whose escapes do not decode is refused the same way, never
    // thrown at the visitor's console.
    await page.locator('#message').evaluate((m) => { m.textContent = ''; });
    await page.goto(server.url + 'index.html#watch=%E0%A4%A');
    await t.until(page, 'the undecodable address refused', async (p) =>
        /%E0%A4%A is not\.$/.test(await p.locator('#message').textContent()));
    assert.deepEqual(page.errors, []);
    await page.close();
});

test('a game ended is sent to the shared chart, which ranks it or says why not', async () => {
    // A browser of its own, whose chart the name still enters.
    const own = await t.launch();
    const page = await openPage(server.url, own);
    await t.untilScreenHas(page, t.question);
    await t.until(page, 'the shared chart found', (p) => p.locator('#shared-chart').isVisible());
    assert.equal(await page.locator('#shared-chart').getAttribute('href'), '/');
    assert.equal(await page.locator('#submit-run').isVisible(), false);
    // A refusal leaves the run to send again; a run placed is sent once.
    const answers = [
        [422, { error: 'The replay left the recording at key 3.' }],
        [201, { runs: [{ id: 'a', name: 'Sam Sender', score: 100, screens: 2, ending: 'completed', rank: 2 }] }],
    ];
    server.answers.push(...answers);
    await t.openOwn(page, twoEmpty());
    await t.press(page, 'n', 'Enter');
    await t.untilScreenHas(page, 'Your final score was:');
    await t.press(page, 'Space');
    await t.untilScreenHas(page, 'What is your name?');
    await t.until(page, 'the offer to send', (p) => p.locator('#submit-run').isVisible());
    // Sent at the name's question, the page asks first; a no sends nothing.
    const asked = new Promise((resolve) => page.once('dialog', (d) => {
        resolve(d.message());
        d.dismiss();
    }));
    await page.locator('#submit-run').click();
    assert.match(await asked, /without a name/);
    assert.equal(server.sent.length, 0);
    await page.locator('#screen').focus();
    await page.keyboard.type('Sam Sender');
    await t.press(page, 'Enter');
    await t.untilScreenHas(page, 'HIGH SCORE CHART');
    assert.match(await page.locator('#run-note').textContent(), /the chart\s+it was played with/);
    for (const [status, said] of [[422, /refused the run: The replay left the recording at key 3\./],
                                  [201, /Verified and placed: rank 2 on the shared chart: Sam Sender/]]) {
        const sent = server.sent.length;
        await page.locator('#submit-run').click();
        await t.until(page, 'the answer ' + status, async (p) =>
            said.test(await p.locator('#message').textContent()));
        // What was sent is the page's own recording, which holds the game
        // and its name.
        const check = nativeCheck(server.sent[sent]);
        assert.match(check.lines, /completed the game; named "Sam Sender"/);
    }
    assert.equal(await page.locator('#submit-run').isDisabled(), true);
    // The browser itself notes the refusal's status; the page adds nothing.
    assert.deepEqual(page.errors.filter((e) => !/status of 422/.test(e)), []);
    await own.close();
});
