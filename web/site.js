// SPDX-License-Identifier: GPL-2.0-or-later
// The page around the game: it fetches the game's files once, starts a fresh
// program for each game (the first, a restart, the visitor's own screens),
// and gives the running one the canvas, the keys, the sound and the chart's
// storage.
'use strict';
(function () {
    const canvas = document.getElementById('screen');
    const frame = document.getElementById('frame');
    const textView = document.getElementById('screen-text');
    const message = document.getElementById('message');
    const restartButton = document.getElementById('restart');
    const openInput = document.getElementById('open-screens');
    const shippedButton = document.getElementById('shipped-screens');
    const fullscreenButton = document.getElementById('fullscreen');
    const downloadChartButton = document.getElementById('download-chart');
    const loadChartInput = document.getElementById('load-chart');
    const sharedChartButton = document.getElementById('download-shared-chart');
    const soundButton = document.getElementById('sound');
    const showTextButton = document.getElementById('show-text');
    const draw = canvas.getContext('2d', { alpha: false });

    // What the tests and the benchmark read: the pictures drawn and when, how
    // the last program ended, and the sound handed over when asked to keep it.
    const watch = {
        pictures: 0, lastPictureAt: 0, waits: 0, ended: null, started: 0, keys: [],
        sound: new URLSearchParams(location.search).has('keep-sound') ? [] : null,
    };
    window.gamePage = watch;
    // The state of the page's sound: none until the first key or click.
    watch.soundState = () => (audio ? audio.state : 'none');

    function say(text, trouble) {
        message.textContent = text;
        message.classList.toggle('trouble', !!trouble);
    }
    // A fault nobody foresaw is said on the page too, not only in the console.
    window.addEventListener('error', (e) => {
        say('The page met a fault: ' + (e.message || e.error || 'unknown') + '.', true);
    });
    window.addEventListener('unhandledrejection', (e) => {
        const why = e.reason && e.reason.message ? e.reason.message : String(e.reason);
        say('The page met a fault: ' + why + '.', true);
    });
    // What the page's other parts (the touch pad, the gamepads, the spoken
    // screen, the offline copy) use: the same key path as the keyboard's, and
    // the page's one message.
    const hub = {
        say: say,
        key(name, shift, ctrl, alt) {
            startAudio();
            if (running) running.key((shift ? '1' : '0') + (ctrl ? '1' : '0') + (alt ? '1' : '0') + name);
        },
        lines: () => Array.from(textView.childNodes, (n) => n.data.replace(/\n$/, '')),
        fit: () => fit(),
        focusGame: () => canvas.focus(),
        // The recording of the last game played (not watched): its bytes so
        // far, and whether its program has ended, which makes it whole.
        recording: () => (played ? { bytes: played.recordingBytes(), whole: played.finished } : null),
        // Replays a recording on the canvas, ending whatever runs now.
        watch: (bytes) => startWatch(bytes),
        playShipped: () => playShipped(),
        running: () => !!running,
        // Whether the program takes the character as a key.
        takes(c) {
            const module = running && running.module;
            return !module || module._web_takes_character(c.codePointAt(0)) === 1;
        },
    };
    window.garvolk = hub;
    const tell = (name, detail) => document.dispatchEvent(new CustomEvent(name, { detail: detail }));

    if (typeof WebAssembly !== 'object' || typeof createGame !== 'function') {
        say(typeof WebAssembly !== 'object'
            ? 'This browser cannot run the game: it needs WebAssembly, which it lacks or has ' +
              'turned off.'
            : 'The game\'s program (game.js) could not be fetched; reload the page to try again.',
            true);
        return;
    }
    const storage = typeof indexedDB === 'object' && indexedDB !== null;

    // The bytes of the program and the files as they come, for the canvas's
    // loading picture. A file the server sent compressed comes larger than
    // the length it gave: its bytes are counted, but how many will come is
    // not known.
    const loading = window.garvolkLoading || { fetched() {}, expect() {} };
    function counted(response) {
        const length = Number(response.headers.get('Content-Length'));
        if (!response.body) return response;
        loading.expect(length > 0 && !response.headers.get('Content-Encoding') ? length : null);
        const reader = response.body.getReader();
        const body = new ReadableStream({
            async pull(into) {
                const { done, value } = await reader.read();
                if (done) { into.close(); return; }
                loading.fetched(value.length);
                into.enqueue(value);
            },
        });
        return new Response(body, { headers: response.headers });
    }
    function fetched(name) {
        return fetch(name).catch(() => {
            throw new Error(name + ' could not be fetched (is the network down?)');
        }).then((r) => {
            if (!r.ok) throw new Error(name + ' could not be fetched (the server said ' + r.status + ')');
            return counted(r);
        });
    }
    // The shipped files, fetched once: the list, then every file in it.
    const shippedFiles = fetched('play/files.txt').then((r) => r.text())
        .then((list) => Promise.all(list.split('\n').filter((n) => n).map((name) =>
            fetched('play/' + name).then((r) => r.arrayBuffer())
                .then((bytes) => [name, new Uint8Array(bytes)]))));
    // Compiled once, while the files come, for every program of the visit. A
    // server that does not send it as application/wasm costs a slower start.
    const compileWhole = () => fetched('game.wasm').then((r) => r.arrayBuffer())
        .then((bytes) => WebAssembly.compile(bytes));
    const compiled = WebAssembly.compileStreaming
        ? fetched('game.wasm').then((r) => WebAssembly.compileStreaming(r)).catch((e) =>
            (/could not be fetched/.test(e.message) ? Promise.reject(e) : compileWhole()))
        : compileWhole();
    // Waited for only by a program's start, which says why it failed.
    compiled.catch(() => {});
    shippedFiles.catch(() => {});

    // The sound starts at the visitor's first key or click, as browsers allow.
    // While the speaker is quiet the sound is suspended, as a sound card that
    // is handed nothing stops: a running one costs the page a steady share of
    // a core even in silence. Its clock stands still meanwhile, and the
    // speaker places the next sound from wherever it stands.
    let audio = null;
    let volume = null;
    let restTimer = 0;
    // The visitor's choice of sound, kept in the browser (on unless turned off).
    const soundKey = 'garvolk-sound';
    let soundOn = true;
    try { soundOn = localStorage.getItem(soundKey) !== 'off'; } catch (e) { /* no storage: on */ }
    function showSound() {
        soundButton.setAttribute('aria-pressed', String(soundOn));
        soundButton.textContent = soundOn ? 'Sound: on' : 'Sound: off';
        if (volume) volume.gain.value = soundOn ? 1 : 0;
    }
    soundButton.addEventListener('click', () => {
        soundOn = !soundOn;
        try { localStorage.setItem(soundKey, soundOn ? 'on' : 'off'); } catch (e) { /* kept for the visit */ }
        showSound();
    });
    showSound();
    // Whether the sound has ever run: a browser that let it start only inside
    // a touch's end is asked again at the next gesture until it has.
    let audioWoken = false;
    function startAudio() {
        const Context = window.AudioContext || window.webkitAudioContext;
        if (audio && !audioWoken) audio.resume();
        if (!Context || audio) return;
        audio = new Context();
        audio.addEventListener('statechange', () => {
            if (audio.state === 'running') audioWoken = true;
        });
        // Sound turned off still runs, unheard, so the game's timing is the same.
        volume = audio.createGain();
        volume.connect(audio.destination);
        showSound();
        audio.resume();
        restAfter(0.5);
        if (voiceThread) startVoice();
    }
    function restAfter(seconds) {
        clearTimeout(restTimer);
        restTimer = setTimeout(() => audio.suspend(), seconds * 1000);
    }

    // Where the browser has audio worklets (a secure context), the speaker's
    // voice runs on the sound's own thread, so the page's thread, however busy
    // drawing, never starves it; elsewhere the program renders the samples and
    // hands them over a little ahead. Until the worklet runs the speaker is
    // silent, as before the first key.
    let voiceThread = typeof AudioWorkletNode === 'function';
    let voice = null;
    let voiceAdded = 0;
    function startVoice() {
        const wasm = fetch('voice.wasm').then((r) => {
            if (!r.ok) throw new Error('voice.wasm: ' + r.status);
            return r.arrayBuffer();
        });
        audio.audioWorklet.addModule('voice-worklet.js').then(() => wasm).then((bytes) => {
            const node = new AudioWorkletNode(audio, 'garvolk-voice', {
                numberOfInputs: 0, outputChannelCount: [1],
                processorOptions: { wasm: bytes, keep: !!watch.sound },
            });
            node.port.onmessage = (e) => voiceSaid(e.data);
            node.connect(volume);
            voice = node;
        }).catch(() => {
            // The samples are rendered by the program then, as without worklets.
            voiceThread = false;
        });
    }
    // The voice at rest, once it has taken every sound handed to it: the
    // sound sleeps half a second later. For the tests, the blocks it played.
    function voiceSaid(said) {
        if (said.resting !== undefined) {
            if (said.resting === voiceAdded) restAfter(0.5);
            return;
        }
        watch.sound.push({ frame: said.frame, samples: Array.from(said.samples) });
        watch.soundRate = audio.sampleRate;
    }

    const chartName = 'highscr.dat';
    // The chart the visitor's own screens all shared before each set had one
    // of its own: it cannot be told which set it belongs to, so it is kept as
    // it is, to be downloaded.
    const sharedOwnFolder = 'own';
    // How long the storage may keep a program waiting (a deletion of the
    // site's data that another tab holds up) before it plays without it.
    const storagePatience = 3000;
    let running = null;
    // The last program that played a game rather than replaying one.
    let played = null;

    // The first program's module, for what the page asks of the game's rules
    // before a program of its own is started.
    let firstModule = null;
    const moduleReady = new Promise((resolve) => { firstModule = resolve; });

    // One program's side of the page.
    function makePage(folder, watching) {
        const keys = [];
        // The recording's bytes as the recording machine hands them over; the
        // many small pieces of a long game are joined now and then.
        const recorded = [];
        let recordedSize = 0;
        let wake = null;
        let timer = 0;
        let release = null;
        const page = {
            folder: folder,
            watching: watching,
            // Whether the chart is kept in the browser's storage; the page says
            // so when it is not.
            storage: storage,
            stopped: false,
            finished: false,
            recorded(bytes) {
                if (page.stopped) return;
                recorded.push(bytes);
                recordedSize += bytes.length;
                if (recorded.length > 64) recorded.splice(0, recorded.length, page.recordingBytes());
            },
            recordingBytes() {
                const all = new Uint8Array(recordedSize);
                let at = 0;
                for (const piece of recorded) {
                    all.set(piece, at);
                    at += piece.length;
                }
                return all;
            },
            recordingSize: () => recordedSize,
            showState(words) {
                if (!page.stopped) tell('garvolk-state', { words: words });
            },
            gameNews(news) {
                if (!page.stopped) tell('garvolk-news', { news: news });
            },
            watchEnded(status, said, diverged, refused) {
                page.finished = true;
                if (page.stopped) return;
                tell('garvolk-line', { reading: false, row: 0 });
                watch.ended = { status: status, message: said, diverged: diverged, refused: refused };
                tell('garvolk-watched', watch.ended);
                restartButton.hidden = false;
                restartButton.focus();
            },
            key(k) {
                if (page.stopped || page.finished) return;
                watch.keys.push({ key: k.slice(3), at: performance.now() });
                if (watch.keys.length > 200) watch.keys.shift();
                keys.push(k);
                if (wake) wake();
            },
            takeKeys() {
                if (keys.length === 0) return '';
                const all = keys.join('\n');
                keys.length = 0;
                return all;
            },
            wait(ms, wakeOnKey, done) {
                // A stopped program is never woken again.
                if (page.stopped) return;
                watch.waits += 1;
                const finish = () => {
                    wake = null;
                    clearTimeout(timer);
                    if (!page.stopped) done();
                };
                if (wakeOnKey) wake = finish;
                timer = setTimeout(finish, Math.max(0, ms));
            },
            stop() {
                page.stopped = true;
                wake = null;
                clearTimeout(timer);
            },
            showPicture(heap, at, x, y, w, h) {
                if (page.stopped) return;
                // The program draws only what differs from black: the loading
                // picture, or the program before's, goes first.
                if (!page.drawn) {
                    draw.fillStyle = '#000';
                    draw.fillRect(0, 0, 640, 480);
                    page.drawn = true;
                }
                const bytes = new Uint8ClampedArray(heap.buffer, at, 640 * 480 * 4);
                draw.putImageData(new ImageData(bytes, 640, 480), 0, 0, x, y, w, h);
                watch.pictures += 1;
                watch.lastPictureAt = performance.now();
            },
            showText(text) {
                if (page.stopped) return;
                showLines(text.replace(/\n$/, '').split('\n'));
                tell('garvolk-text', { lines: hub.lines() });
            },
            lineRead(reading, row) {
                if (page.stopped) return;
                tell('garvolk-line', { reading: reading, row: row });
            },
            audioRate() {
                return audio && audio.state !== 'closed' && !voiceThread ? audio.sampleRate : 0;
            },
            voiceReady() {
                return !!voice && !page.stopped;
            },
            voiceAdd(hz, seconds, now) {
                if (audio.state === 'suspended') audio.resume();
                clearTimeout(restTimer);
                voice.port.postMessage([hz, seconds, now]);
                voiceAdded += 1;
            },
            audioTime() {
                return audio ? audio.currentTime : 0;
            },
            playSamples(samples, when) {
                if (page.stopped) return;
                if (audio.state === 'suspended') audio.resume();
                restAfter(when + samples.length / audio.sampleRate - audio.currentTime + 0.5);
                const buffer = audio.createBuffer(1, samples.length, audio.sampleRate);
                buffer.copyToChannel(samples, 0);
                const source = audio.createBufferSource();
                source.buffer = buffer;
                source.connect(volume);
                source.start(when);
                if (watch.sound) {
                    watch.sound.push({ frame: Math.round(when * audio.sampleRate),
                                       samples: Array.from(samples) });
                    watch.soundRate = audio.sampleRate;
                }
            },
            // Under the tabs' lock, the chart as the other tabs left it is
            // brought into play.
            async lockChart() {
                await page.underLock();
                if (!page.storage) return;
                try {
                    await syncStore(page.module, true);
                    copyChart(page.module, storeFolder(page.folder), '/play');
                } catch (e) {
                    // A storage that cannot be read now leaves the chart in
                    // play, which its save then stores, or is refused.
                }
            },
            async unlockChart(keep) {
                let refused = 0;
                try {
                    // Without storage the page has said the chart lasts as
                    // long as the page: the chart in play is all there is.
                    if (keep && page.storage) {
                        storeChart(page, page.module.FS.readFile('/play/' + chartName));
                        await syncStore(page.module, false);
                    }
                } catch (e) {
                    // The storage would not keep it: as a full disk.
                    refused = 61;
                }
                page.unlock();
                return refused;
            },
            async underLock() {
                if (!navigator.locks) return;
                await new Promise((granted) => {
                    navigator.locks.request('garvolk-chart-' + page.folder, () =>
                        new Promise((letGo) => { release = letGo; granted(); }));
                });
            },
            unlock() {
                if (release) release();
                release = null;
            },
            ended(status, said) {
                page.finished = true;
                if (page.stopped) return;
                tell('garvolk-line', { reading: false, row: 0 });
                watch.ended = { status: status, message: said };
                const how = status === 0 ? 'The game has ended' : 'The game ended with a failure';
                say(how + ' (exit status ' + status + ').' + (said ? '\n' + said.trim() : ''),
                    status !== 0);
                restartButton.hidden = false;
                restartButton.focus();
            },
        };
        return page;
    }

    // The screen's text, one text node a line: only the lines that changed are
    // touched, so the page lays out and paints as little as the screen changed.
    function showLines(lines) {
        const nodes = textView.childNodes;
        while (nodes.length > lines.length) textView.removeChild(textView.lastChild);
        while (nodes.length < lines.length) textView.appendChild(document.createTextNode(''));
        lines.forEach((line, i) => {
            const data = i < lines.length - 1 ? line + '\n' : line;
            if (nodes[i].data !== data) nodes[i].data = data;
        });
    }

    // The browser's storage in step with the program's copy of it: brought in
    // (populate) or stored. A connection the browser has closed (the site's
    // data cleared during a game) is opened afresh, once.
    function syncStore(module, populate) {
        const once = () => new Promise((resolve, reject) =>
            module.FS.syncfs(populate, (error) => (error ? reject(error) : resolve())));
        return once().catch(() => {
            forgetConnection(module);
            return once();
        }).then(() => watchConnection(module));
    }

    // IDBFS keeps its connection to the database for good; one the browser
    // closed, or another tab wants closed to delete the site's data, is let
    // go, and the next sync opens a new one.
    function connections(module) {
        return module.FS.filesystems.IDBFS.dbs;
    }
    function forgetConnection(module) {
        const db = connections(module)['/store'];
        if (!db) return;
        delete connections(module)['/store'];
        db.close();
    }
    function watchConnection(module) {
        const db = connections(module)['/store'];
        if (!db || db.watched) return;
        db.watched = true;
        db.onversionchange = () => forgetConnection(module);
        db.onclose = () => {
            if (connections(module)['/store'] === db) delete connections(module)['/store'];
        };
    }

    function exists(module, name) {
        return module.FS.analyzePath(name).exists;
    }
    function storeFolder(folder) {
        return '/store/' + folder;
    }
    // The set's folder in the storage, made again where the site's data was
    // cleared since it was brought in.
    function makeStoreFolder(module, folder) {
        if (!exists(module, storeFolder(folder))) module.FS.mkdir(storeFolder(folder));
    }
    function storeChart(page, bytes) {
        makeStoreFolder(page.module, page.folder);
        page.module.FS.writeFile(storeFolder(page.folder) + '/' + chartName, bytes);
    }

    function copyChart(module, from, to) {
        const FS = module.FS;
        const source = from + '/' + chartName;
        if (!FS.analyzePath(source).exists) return;
        FS.writeFile(to + '/' + chartName, FS.readFile(source));
    }

    // The play folder of a program: the given files, and the chart from the
    // browser's storage (the starting chart copied there when it has none).
    // A storage that keeps the program waiting, or refuses, leaves the chart
    // in memory, as the page then says.
    function preparePlay(module, page, files, done) {
        const FS = module.FS;
        FS.mkdir('/play');
        for (const [name, bytes] of files) FS.writeFile('/play/' + name, bytes);
        FS.mkdir('/store');
        FS.mount(FS.filesystems.IDBFS, {}, '/store');
        let finished = false;
        let waiting = 0;
        const finish = () => {
            if (finished) return;
            finished = true;
            clearTimeout(waiting);
            FS.chdir('/play');
            done();
        };
        const withoutStorage = (why) => {
            page.storage = false;
            say(why, true);
            finish();
        };
        if (!storage) {
            withoutStorage('This browser keeps no storage for the page: the chart lasts until ' +
                'the page is closed.');
            return;
        }
        waiting = setTimeout(() => withoutStorage('The browser\'s storage for this site ' +
            'waits for a deletion of its data, which another tab of the site holds up: the ' +
            'chart lasts until this page is closed.'), storagePatience);
        syncStore(module, true).then(() => {
            if (finished) return;
            makeStoreFolder(module, page.folder);
            sharedChartButton.hidden = !exists(module, storeFolder(sharedOwnFolder) + '/' + chartName);
            const kept = storeFolder(page.folder) + '/' + chartName;
            if (exists(module, kept)) {
                copyChart(module, storeFolder(page.folder), '/play');
                finish();
                return;
            }
            copyChart(module, '/play', storeFolder(page.folder));
            syncStore(module, false).catch(() => {}).then(finish);
        }, () => {
            if (!finished) withoutStorage('The browser refused its storage: the chart lasts ' +
                'until the page is closed.');
        });
    }

    // Starts a fresh program on the folder's files.
    async function start(folder, files, watching) {
        if (running) running.stop();
        restartButton.hidden = true;
        watch.ended = null;
        say('');
        const page = makePage(folder, watching);
        running = page;
        if (!watching) played = page;
        document.body.classList.toggle('watching', !!watching);
        // A replay has no chart of the visitor's to give or take.
        downloadChartButton.disabled = loadChartInput.disabled = !!watching;
        tell('garvolk-started', { watching: !!watching });
        // The screen of the program before is gone with it.
        showLines([]);
        tell('garvolk-text', { lines: [] });
        let module;
        try {
            const wasm = await compiled;
            module = await createGame({
                page: page,
                arguments: watching ? ['watch'] : [],
                preRun: [(m) => {
                    firstModule(m);
                    page.module = m;
                    // A replay opens no file and never touches the charts: it
                    // has no play folder.
                    if (watching) return;
                    m.addRunDependency('play folder');
                    preparePlay(m, page, files, () => m.removeRunDependency('play folder'));
                }],
                instantiateWasm(imports, receive) {
                    WebAssembly.instantiate(wasm, imports).then((instance) => receive(instance, wasm));
                    return {};
                },
                print() {},
                printErr() {},
                onAbort(what) {
                    if (page.stopped) return;
                    page.finished = true;
                    say('The game stopped on a fault of the page: ' + what, true);
                    restartButton.hidden = false;
                },
            });
        } catch (e) {
            say('The game could not start: ' + (e && e.message ? e.message : e) + '.', true);
            return;
        }
        page.module = module;
    }

    // The visitor's recording, watched; the restart button then plays the
    // screens played before.
    async function startWatch(bytes) {
        watch.started += 1;
        await start('watch', null, bytes);
        canvas.focus();
    }

    let current = { folder: 'shipped', files: null };
    async function play(folder, files) {
        current = { folder: folder, files: files };
        watch.started += 1;
        await start(folder, files);
    }

    async function playShipped() {
        let files;
        try {
            files = await shippedFiles;
        } catch (e) {
            say('The game\'s files could not be loaded: ' + e.message + '.', true);
            return;
        }
        await play('shipped', files);
    }

    // The set's name: the SHA-256 of its screens, screen1.asc up to the first
    // missing number, each as its length in 8 bytes (least significant
    // first) and its bytes, as the game's recordings name a set. The
    // browser's own digest where the page is a secure context, otherwise the
    // one the site carries.
    async function screensDigest(files) {
        const named = new Map(files);
        const parts = [];
        for (let n = 1; named.has('screen' + n + '.asc'); ++n) {
            const bytes = named.get('screen' + n + '.asc');
            const length = new DataView(new ArrayBuffer(8));
            length.setBigUint64(0, BigInt(bytes.length), true);
            parts.push(new Uint8Array(length.buffer), bytes);
        }
        const whole = new Uint8Array(parts.reduce((sum, p) => sum + p.length, 0));
        let at = 0;
        for (const part of parts) {
            whole.set(part, at);
            at += part.length;
        }
        const digest = window.isSecureContext && window.crypto && crypto.subtle
            ? new Uint8Array(await crypto.subtle.digest('SHA-256', whole))
            : (await import('./noble-hashes/sha2.js')).sha256(whole);
        return Array.from(digest, (b) => b.toString(16).padStart(2, '0')).join('');
    }

    // The visitor's own screens, with the shipped sprite sheet and title
    // picture and a chart of their own, named by the screens' digest. As
    // `garvolk --here` refuses a folder without a first screen, so does the
    // page, and nothing is played. Of each file the game is handed what it
    // may read and one byte more, so a larger one ends the game as natively.
    async function playOwn(fileList) {
        const chosen = Array.from(fileList).filter((f) => /\.asc$/i.test(f.name));
        if (chosen.length === 0) {
            say('Choose screen files (.asc) to play them.', true);
            return;
        }
        if (!chosen.some((f) => f.name === 'screen1.asc')) {
            say('These files have no screen1.asc, so the game would be over at once; the game ' +
                'plays screen1.asc, screen2.asc, … in turn.', true);
            return;
        }
        const handed = (await moduleReady)._web_file_bytes_handed();
        let files;
        try {
            files = (await shippedFiles).filter(([name]) => !/\.asc$/i.test(name));
        } catch (e) {
            say('The game\'s files could not be loaded: ' + e.message + '.', true);
            return;
        }
        for (const f of chosen) {
            try {
                files.push([f.name, new Uint8Array(await f.slice(0, handed).arrayBuffer())]);
            } catch (e) {
                say('The file ' + f.name + ' cannot be read (' + e.name + '), so nothing was ' +
                    'played.', true);
                return;
            }
        }
        watch.handed = files.map(([name, bytes]) => [name, bytes.length]);
        await play(await screensDigest(files), files);
        canvas.focus();
    }

    // A download of bytes under a file's name.
    function offer(bytes, name) {
        const link = document.createElement('a');
        link.href = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
        link.download = name;
        document.body.appendChild(link);
        link.click();
        link.remove();
        setTimeout(() => URL.revokeObjectURL(link.href), 60000);
    }

    // The chart of the screens in play as the storage holds it (as the game
    // wrote it), or as the program holds it where nothing is stored.
    async function storedChart(page, folder) {
        const FS = page.module.FS;
        await page.underLock();
        try {
            if (page.storage) {
                await syncStore(page.module, true).catch(() => {});
                const kept = storeFolder(folder) + '/' + chartName;
                if (exists(page.module, kept)) return FS.readFile(kept);
            }
            return folder === page.folder ? FS.readFile('/play/' + chartName) : null;
        } finally {
            page.unlock();
        }
    }

    downloadChartButton.addEventListener('click', async () => {
        const page = running;
        if (!page || !page.module) return;
        offer(await storedChart(page, page.folder), chartName);
    });
    sharedChartButton.addEventListener('click', async () => {
        const page = running;
        if (!page || !page.module) return;
        const bytes = await storedChart(page, sharedOwnFolder);
        if (bytes) offer(bytes, chartName);
    });

    // A chart the visitor brings is read as a later game reads the chart at
    // its start; one that game would end on is refused with its reason, and
    // nothing changes. Otherwise it replaces the chart of the screens in play,
    // under the tabs' lock, once the visitor has said so.
    async function loadChart(file) {
        const page = running;
        if (!page || !page.module) return;
        const module = page.module;
        let bytes;
        try {
            bytes = new Uint8Array(await file.slice(0, module._web_file_bytes_handed()).arrayBuffer());
        } catch (e) {
            say('The file ' + file.name + ' cannot be read (' + e.name + '): the chart is as ' +
                'it was.', true);
            return;
        }
        const at = module._malloc(bytes.length + 1);
        module.HEAPU8.set(bytes, at);
        const refusal = module.UTF8ToString(module._web_chart_refusal(at, bytes.length));
        module._free(at);
        if (refusal) {
            say('The chart ' + file.name + ' is not loaded, as a later game would end on it with "' +
                refusal + '": the chart is as it was.', true);
            return;
        }
        if (!window.confirm('Replace the chart of the screens in play with ' + file.name + '?'))
            return;
        await page.underLock();
        try {
            if (page.storage) {
                await syncStore(module, true);
                storeChart(page, bytes);
                await syncStore(module, false);
            }
            module.FS.writeFile('/play/' + chartName, bytes);
            say('The chart of the screens in play is ' + file.name + ' now; the next game reads it.');
        } catch (e) {
            say('The browser\'s storage refused the chart ' + file.name + ': the chart is as it ' +
                'was.', true);
        } finally {
            page.unlock();
        }
    }
    loadChartInput.addEventListener('change', () => {
        if (loadChartInput.files.length) loadChart(loadChartInput.files[0]).then(() => canvas.focus());
        loadChartInput.value = '';
    });

    // Keys go to the game while it has the focus: the canvas, the screen's
    // text or the page itself. The browser does nothing with them then, but a
    // copy of text chosen on the page, and the keys of the browser's own
    // commands (with the system key), are left to it.
    function gameHasFocus() {
        const at = document.activeElement;
        return at === canvas || at === textView || at === document.body || at === null;
    }
    // Tab and Shift+Tab move through the page's controls, and the browser's
    // reload, find, full screen and zoom keys stay the browser's.
    function browserKey(e) {
        if (e.key === 'Tab' || e.key === 'F5' || e.key === 'F11') return true;
        return e.ctrlKey && !e.altKey && ['r', 'R', 'f', 'F', '=', '+', '-', '_', '0'].includes(e.key);
    }
    document.addEventListener('keydown', (e) => {
        if (!gameHasFocus() || e.metaKey || e.isComposing || browserKey(e)) return;
        const selected = String(window.getSelection ? window.getSelection() : '');
        if (e.ctrlKey && (e.key === 'c' || e.key === 'C') && selected) return;
        e.preventDefault();
        startAudio();
        if (running) running.key((e.shiftKey ? '1' : '0') + (e.ctrlKey ? '1' : '0') +
                                 (e.altKey ? '1' : '0') + e.key);
    });
    // Some browsers start sound only inside a touch's own handler.
    for (const kind of ['pointerdown', 'touchend', 'click']) document.addEventListener(kind, startAudio);
    // A click anywhere but the screen's text or a control keeps the game in focus.
    document.addEventListener('click', (e) => {
        if (e.target.closest('#screen-text, button, label, input')) return;
        canvas.focus();
    });

    restartButton.addEventListener('click', () => {
        (current.files ? start(current.folder, current.files) : playShipped())
            .then(() => canvas.focus());
    });
    // A game in play is ended only when the visitor says so.
    shippedButton.addEventListener('click', () => {
        if (running && !running.finished &&
            !window.confirm('End the game in play and start the shipped screens?')) return;
        playShipped().then(() => canvas.focus());
    });
    // The screen's text is shown only when asked for; screen readers hear the
    // spoken lines instead.
    showTextButton.addEventListener('click', () => {
        const shown = document.body.classList.toggle('show-text');
        showTextButton.setAttribute('aria-pressed', String(shown));
        textView.tabIndex = shown ? 0 : -1;
        fit();
    });
    openInput.addEventListener('change', () => {
        if (openInput.files.length) playOwn(openInput.files);
        openInput.value = '';
    });
    document.addEventListener('dragover', (e) => {
        e.preventDefault();
        document.body.classList.add('dragging');
    });
    document.addEventListener('dragleave', () => document.body.classList.remove('dragging'));
    document.addEventListener('drop', (e) => {
        e.preventDefault();
        document.body.classList.remove('dragging');
        if (e.dataTransfer && e.dataTransfer.files.length) playOwn(e.dataTransfer.files);
    });

    // Whole multiples of 640x480 where the page has room, smoothly smaller
    // where it has not; always 4:3.
    // With the touch pad the game fills the window: below the canvas in a
    // tall window, beside it in a wide one.
    function fit() {
        const full = document.fullscreenElement === frame;
        const touch = document.body.classList.contains('touch');
        let width = frame.clientWidth;
        let height = full ? window.innerHeight : Math.max(240, window.innerHeight - 120);
        if (touch && !full) {
            const wide = window.innerWidth > window.innerHeight;
            document.body.classList.toggle('wide', wide);
            const side = document.getElementById('side');
            if (wide) {
                width = window.innerWidth - Math.max(260, side.offsetWidth);
                height = window.innerHeight;
            } else {
                // What the pad and the controls need, without the room they
                // are given beyond it.
                side.style.flex = '0 0 auto';
                const needed = side.offsetHeight;
                side.style.flex = '';
                width = document.getElementById('game').clientWidth;
                height = window.innerHeight - needed - 12;
            }
        }
        const scale = Math.min(width / 640, height / 480);
        const whole = Math.floor(scale);
        const shown = whole >= 1 ? whole : scale;
        canvas.style.width = Math.floor(640 * shown) + 'px';
        canvas.style.height = Math.floor(480 * shown) + 'px';
        canvas.style.imageRendering = whole >= 1 ? 'pixelated' : 'auto';
    }
    window.addEventListener('resize', fit);
    document.addEventListener('fullscreenchange', () => { fit(); canvas.focus(); });
    fullscreenButton.addEventListener('click', () => {
        if (document.fullscreenElement) document.exitFullscreen();
        else if (frame.requestFullscreen) frame.requestFullscreen();
    });
    fit();
    canvas.focus();
    // A page opened to watch a recording starts with it (recording.js).
    if (!/^#watch=/.test(location.hash)) playShipped();
})();
