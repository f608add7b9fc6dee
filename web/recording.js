// SPDX-License-Identifier: GPL-2.0-or-later
// The page's recordings: every game is recorded by the program itself, as
// `garvolk --record` records one. Here the visitor downloads the recording at
// any moment, watches one (a file, or index.html#watch=PATH on this site),
// and, when the page is served by a shared chart, sends a game just ended to
// it.
'use strict';
(function () {
    const game = window.garvolk;
    if (!game) return;
    const downloadButton = document.getElementById('download-recording');
    const openInput = document.getElementById('open-recording');
    const submitButton = document.getElementById('submit-run');
    const sharedLink = document.getElementById('shared-chart');
    const runNote = document.getElementById('run-note');
    const canRecord = typeof CompressionStream === 'function' &&
        typeof DecompressionStream === 'function';

    if (!canRecord) {
        game.say('This browser cannot record games or play recordings back (it lacks ' +
            'compression streams): the game plays unrecorded.', true);
        openInput.disabled = true;
        document.querySelector('label[for="open-recording"]').hidden = true;
    }

    // The recording as a file named for the moment it is taken.
    function fileName() {
        return 'garvolk-' + new Date().toISOString().replace(/\.\d+Z$/, 'Z').replace(/:/g, '-') +
            '.rec';
    }
    downloadButton.addEventListener('click', () => {
        const taken = game.recording();
        if (!taken || taken.bytes.length === 0) {
            game.say('No game has been recorded yet.', true);
            return;
        }
        const link = document.createElement('a');
        link.href = URL.createObjectURL(new Blob([taken.bytes], { type: 'application/octet-stream' }));
        link.download = fileName();
        document.body.appendChild(link);
        link.click();
        link.remove();
        setTimeout(() => URL.revokeObjectURL(link.href), 60000);
        game.say(taken.whole ? 'The whole recording of the program is downloaded.'
            : 'The recording so far is downloaded: it ends where the game is now, as a ' +
              'recording of a program still running does.');
    });

    // A recording refused, cut short or replayed off its path is said as
    // `garvolk --replay FILE --check` says it.
    document.addEventListener('garvolk-watched', (e) => {
        const end = e.detail;
        if (end.refused) game.say('The recording cannot be watched: ' + end.refused + '.', true);
        else if (end.diverged) game.say('The replay left the recording ' + end.diverged + '.', true);
        else game.say('End of the recording: ' + end.message + '.');
    });
    // The replay's speed and pause, as the native replay shows them in its title.
    const replayState = document.getElementById('replay-state');
    document.addEventListener('garvolk-state', (e) => { replayState.textContent = e.detail.words; });
    document.addEventListener('garvolk-started', (e) => {
        replayState.textContent = '';
        downloadButton.disabled = !canRecord || e.detail.watching;
        submitButton.hidden = true;
        runNote.hidden = true;
    });

    function watchBytes(bytes) {
        if (!canRecord) return;
        game.say('');
        game.watch(bytes);
    }
    async function watchFile(file) {
        let bytes;
        try {
            bytes = new Uint8Array(await file.arrayBuffer());
        } catch (e) {
            game.say('The file ' + file.name + ' could not be read, so nothing is watched.', true);
            return;
        }
        watchBytes(bytes);
    }
    openInput.addEventListener('change', () => {
        const file = openInput.files[0];
        openInput.value = '';
        if (file) watchFile(file);
    });
    // A recording (.rec) dropped on the page is watched; screens dropped
    // are played, as ever.
    window.addEventListener('drop', (e) => {
        const files = e.dataTransfer ? e.dataTransfer.files : [];
        if (!canRecord || files.length !== 1 || !/\.rec$/i.test(files[0].name)) return;
        e.preventDefault();
        e.stopImmediatePropagation();
        document.body.classList.remove('dragging');
        watchFile(files[0]);
    }, true);

    // The most a recording may hold, as the game's reader allows: a larger
    // answer is given up as it comes, not taken into memory whole.
    const largestRecording = 100 * 1024 * 1024;
    async function boundedBytes(response) {
        const tooLarge = () => new Error('it holds more than the ' +
            largestRecording / 1024 / 1024 + ' MiB a recording may');
        if (Number(response.headers.get('Content-Length')) > largestRecording) throw tooLarge();
        const reader = response.body.getReader();
        const parts = [];
        let size = 0;
        for (;;) {
            const { done, value } = await reader.read();
            if (done) break;
            size += value.length;
            if (size > largestRecording) {
                reader.cancel();
                throw tooLarge();
            }
            parts.push(value);
        }
        const bytes = new Uint8Array(size);
        let at = 0;
        for (const part of parts) {
            bytes.set(part, at);
            at += part.length;
        }
        return bytes;
    }

    // index.html#watch=PATH: a recording of this page's own site only, so a
    // link cannot make the page fetch from anywhere else. Resolves to why it
    // is not watched, or '' when it is.
    async function watchAddress() {
        if (!canRecord) return 'This browser cannot play recordings back (it lacks compression streams).';
        const written = /^#watch=(.*)$/.exec(location.hash)[1];
        let asked = written;
        let address = null;
        try {
            asked = decodeURIComponent(written);
            address = new URL(asked, location.href);
        } catch (e) {
            address = null;
        }
        if (!address || address.origin !== location.origin)
            return 'A recording is watched here only from this page\'s own site, which ' +
                asked + ' is not.';
        let bytes;
        try {
            const response = await fetch(address.href);
            if (!response.ok) throw new Error('the server said ' + response.status);
            bytes = await boundedBytes(response);
        } catch (e) {
            return 'The recording ' + address.pathname + ' could not be fetched (' +
                (e.message || e) + ').';
        }
        watchBytes(bytes);
        return '';
    }
    // A page opened to watch that cannot plays the shipped screens instead,
    // and says why.
    async function watchOrPlay() {
        const refused = await watchAddress();
        if (!refused) return;
        if (!game.running()) await game.playShipped();
        game.say(refused, true);
    }
    if (/^#watch=/.test(location.hash)) watchOrPlay();
    window.addEventListener('hashchange', () => { if (/^#watch=/.test(location.hash)) watchOrPlay(); });

    // The shared chart: the page is served by one when its own site answers
    // /api/boards with JSON. A chart server serves the page under /play/, so
    // only there is it asked (elsewhere the question would only be a 404 in
    // the console). A game that has ended is then offered to it.
    let shared = false;
    if (location.pathname.startsWith('/play/')) {
        fetch('/api/boards', { headers: { Accept: 'application/json' } })
            .then((r) => (r.ok ? r.json() : null))
            .then((boards) => {
                shared = !!boards && typeof boards === 'object';
                sharedLink.hidden = !shared;
            }, () => {});
    }
    // The board takes the name the recording holds: a run sent while the game
    // reads a line after its ending, before any name was taken, may be sent
    // before its name is typed.
    let reading = false;
    let named = false;
    document.addEventListener('garvolk-line', (e) => { reading = e.detail.reading; });
    // The game's news: 1 completed, 2 too slow, 3 a dog (0 a game begins,
    // 4 Q, 5 a name the chart took).
    document.addEventListener('garvolk-news', (e) => {
        if (e.detail.news === 5) named = true;
        if (e.detail.news >= 1 && e.detail.news <= 3) named = false;
        if (e.detail.news === 0) {
            submitButton.hidden = true;
            runNote.hidden = true;
        } else if (shared && canRecord && e.detail.news >= 1 && e.detail.news <= 3) {
            submitButton.hidden = false;
            submitButton.disabled = false;
            runNote.hidden = false;
        }
    });
    const runWords = (run) => 'rank ' + run.rank + ' on the shared chart: ' + run.name + ', ' +
        run.score + ' points, ' + run.screens + (run.screens === 1 ? ' screen' : ' screens') +
        ', ' + run.ending;
    submitButton.addEventListener('click', async () => {
        const taken = game.recording();
        if (!taken) return;
        if (reading && !named && !taken.whole &&
            !window.confirm('Send the run without a name? A name typed at the chart\'s question ' +
                'first goes with it; a run once placed keeps the name it was sent with.')) return;
        submitButton.disabled = true;
        game.say('Sending the run to the shared chart…');
        try {
            const response = await fetch('/api/runs', {
                method: 'POST', body: taken.bytes,
                headers: { 'Content-Type': 'application/octet-stream' },
            });
            let answer = null;
            try {
                answer = await response.json();
            } catch (e) {
                answer = null;
            }
            if (!response.ok || !answer || !Array.isArray(answer.runs) || answer.runs.length === 0) {
                const why = answer && answer.error ? answer.error
                    : 'it answered ' + response.status + ' with no reason';
                game.say('The shared chart refused the run: ' + why, true);
                submitButton.disabled = false;
                return;
            }
            // The game just ended is the last the recording holds.
            const run = answer.runs[answer.runs.length - 1];
            game.say((response.status === 201 ? 'Verified and placed: ' : 'Already on the chart: ') +
                runWords(run) + '.');
        } catch (e) {
            game.say('The shared chart could not be reached (' + (e.message || e) + ').', true);
            submitButton.disabled = false;
        }
    });
})();
