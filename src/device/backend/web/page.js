// SPDX-License-Identifier: GPL-2.0-or-later
// The web machine's side in the page: each call hands over to the page's own
// code (Module.page, set by the page that starts the game), which owns the
// canvas, the keys, the sound and the storage.
mergeInto(LibraryManager.library, {
    page_now_ms: function () {
        return performance.now();
    },
    page_clock: function () {
        var d = new Date();
        return d.getHours() * 3600 + d.getMinutes() * 60 + d.getSeconds() +
            d.getMilliseconds() / 1000;
    },
    page_take_keys__deps: ['malloc'],
    page_take_keys: function () {
        var keys = Module['page'].takeKeys();
        if (!keys) return 0;
        var size = lengthBytesUTF8(keys) + 1;
        var at = _malloc(size);
        stringToUTF8(keys, at, size);
        return at;
    },
    page_wait: function (ms, wakeOnKey) {
        return Asyncify.handleSleep(function (wakeUp) {
            Module['page'].wait(ms, !!wakeOnKey, function () { wakeUp(0); });
        });
    },
    page_show_picture: function (rgba, x, y, w, h) {
        Module['page'].showPicture(HEAPU8, rgba, x, y, w, h);
    },
    page_show_text: function (utf8) {
        Module['page'].showText(UTF8ToString(utf8));
    },
    page_line_read: function (reading, row) {
        Module['page'].lineRead(!!reading, row);
    },
    page_audio_rate: function () {
        return Module['page'].audioRate();
    },
    page_audio_time: function () {
        return Module['page'].audioTime();
    },
    page_audio_play: function (samples, count, when) {
        Module['page'].playSamples(HEAPF32.subarray(samples >> 2, (samples >> 2) + count), when);
    },
    page_voice_ready: function () {
        return Module['page'].voiceReady() ? 1 : 0;
    },
    page_voice_add: function (hz, seconds, now) {
        Module['page'].voiceAdd(hz, seconds, now);
    },
    page_chart_lock: function () {
        return Asyncify.handleSleep(function (wakeUp) {
            Module['page'].lockChart().then(function () { wakeUp(0); });
        });
    },
    page_chart_unlock: function (keep) {
        return Asyncify.handleSleep(function (wakeUp) {
            Module['page'].unlockChart(!!keep).then(wakeUp);
        });
    },
    page_ended: function (status, message) {
        Module['page'].ended(status, UTF8ToString(message));
    },
    page_game_news: function (news) {
        Module['page'].gameNews(news);
    },
    page_can_record: function () {
        return typeof CompressionStream === 'function' && typeof DecompressionStream === 'function';
    },
    // The compression streams answer later: the game waits for them as for a
    // key, and a program stopped meanwhile is never woken again.
    page_deflate: function (bytes, size) {
        var input = HEAPU8.slice(bytes, bytes + size);
        return Asyncify.handleSleep(function (wakeUp) {
            var packed = new Blob([input]).stream().pipeThrough(new CompressionStream('deflate'));
            new Response(packed).arrayBuffer().then(function (out) {
                Module['deflated'] = new Uint8Array(out);
                return out.byteLength;
            }, function () {
                return -1;
            }).then(function (size) {
                if (!Module['page'].stopped) wakeUp(size);
            });
        });
    },
    page_take_deflated: function (into) {
        HEAPU8.set(Module['deflated'], into);
        Module['deflated'] = null;
    },
    page_inflate: function (packed, packedSize, size, into, room) {
        var input = HEAPU8.slice(packed, packed + packedSize);
        return Asyncify.handleSleep(function (wakeUp) {
            var reader = new Blob([input]).stream()
                .pipeThrough(new DecompressionStream('deflate')).getReader();
            var kept = new Uint8Array(room);
            var got = 0;
            function finish(whole) {
                if (Module['page'].stopped) return;
                if (whole) HEAPU8.set(kept, into);
                wakeUp(whole ? 1 : 0);
            }
            // A stream that would give more than size bytes is stopped there,
            // so a small file cannot ask for all the memory there is.
            function next() {
                reader.read().then(function (r) {
                    if (r.done) return finish(got === size);
                    if (got < room) kept.set(r.value.subarray(0, Math.min(r.value.length, room - got)), got);
                    got += r.value.length;
                    if (got > size) {
                        reader.cancel().catch(function () {});
                        return finish(false);
                    }
                    next();
                }, function () {
                    finish(false);
                });
            }
            next();
        });
    },
    page_recording_add: function (bytes, size) {
        Module['page'].recorded(HEAPU8.slice(bytes, bytes + size));
    },
    page_show_state: function (words) {
        Module['page'].showState(UTF8ToString(words));
    },
    page_watch_size: function () {
        return Module['page'].watching.length;
    },
    page_watch_take: function (into) {
        HEAPU8.set(Module['page'].watching, into);
    },
    page_watch_ended: function (status, said, diverged, refused) {
        Module['page'].watchEnded(status, UTF8ToString(said), UTF8ToString(diverged),
            UTF8ToString(refused));
    },
});
