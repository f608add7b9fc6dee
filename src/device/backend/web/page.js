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
});
