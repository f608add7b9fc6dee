// SPDX-License-Identifier: GPL-2.0-or-later
// What the tests of the page's storage share: sets of the visitor's own
// screens, their digest, the chart the page gives for download and the files
// the site keeps in the browser's storage.
'use strict';
const assert = require('node:assert/strict');
const crypto = require('node:crypto');
const fs = require('node:fs');
const path = require('node:path');
const t = require('./support.js');

// A set of n empty screens, told apart from other sets by its time limit.
function emptySet(n, limit) {
    const screen = t.emptyScreen().replace('1,0,100', '1,0,' + limit);
    return t.ownScreens(Array.from({ length: n }, (_, i) => ['screen' + (i + 1) + '.asc', screen, true]));
}

// The set's name as the game's recordings give it: SHA-256 over its screens
// in turn, each as its length in 8 bytes, least significant first, then its
// bytes.
function digestOf(files) {
    const hash = crypto.createHash('sha256');
    for (let n = 1; ; ++n) {
        const file = files.find((f) => path.basename(f) === 'screen' + n + '.asc');
        if (!file) break;
        const bytes = fs.readFileSync(file);
        const length = Buffer.alloc(8);
        length.writeBigUInt64LE(BigInt(bytes.length));
        hash.update(length).update(bytes);
    }
    return hash.digest('hex');
}

// The chart the page gives with Download chart, as text.
async function downloadedChart(page, button = '#download-chart') {
    const [download] = await Promise.all([page.waitForEvent('download'), page.click(button)]);
    assert.equal(download.suggestedFilename(), 'highscr.dat');
    return fs.readFileSync(await download.path(), 'latin1');
}

// The names of the files the site keeps in the browser's storage.
function storedFiles(page) {
    return page.evaluate(() => new Promise((resolve, reject) => {
        const open = indexedDB.open('/store');
        open.onerror = () => reject(open.error);
        open.onsuccess = () => {
            const db = open.result;
            const keys = db.transaction('FILE_DATA').objectStore('FILE_DATA').getAllKeys();
            keys.onsuccess = () => { db.close(); resolve(keys.result); };
        };
    }));
}

module.exports = { emptySet, digestOf, downloadedChart, storedFiles };
