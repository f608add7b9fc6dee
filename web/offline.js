// SPDX-License-Identifier: GPL-2.0-or-later
// The site kept in the browser (sw.js), so the game loads and plays with the
// network gone and can be installed. Only a secure context (HTTPS, or the
// visitor's own machine) may keep it: elsewhere the page plays as ever and
// says once that it cannot.
'use strict';
(function () {
    const state = document.getElementById('site-state');
    const note = (text) => { state.textContent = text; };
    window.gamePage.offline = 'none';

    if (!window.isSecureContext || !('serviceWorker' in navigator)) {
        const toldKey = 'garvolk-told-no-offline';
        let told = false;
        try { told = localStorage.getItem(toldKey) === 'yes'; } catch (e) { /* no storage */ }
        if (told) return;
        note(window.isSecureContext
            ? 'This browser keeps no copy of the game, so it needs the network each time.'
            : 'Served by plain HTTP from another machine, the game plays but needs the network ' +
              'each time and cannot be installed (HTTPS would allow both).');
        try { localStorage.setItem(toldKey, 'yes'); } catch (e) { /* said again next time */ }
        return;
    }

    const fromCache = !!navigator.serviceWorker.controller;
    if (fromCache) {
        window.gamePage.offline = 'cached';
        note('Playing from this browser\'s copy of the game: it plays without the network too.');
    }
    navigator.serviceWorker.register('sw.js').then((registration) => {
        // A browser told to keep no workers gives none.
        if (!registration) return;
        // A worker installing while this page runs on another build's copy is
        // a new version: it is used the next time the page is opened.
        registration.addEventListener('updatefound', () => {
            const worker = registration.installing;
            worker.addEventListener('statechange', () => {
                // A copy that could not be made whole (a file the server did
                // not give, a full storage) is dropped; the page plays on.
                if (worker.state === 'redundant' && !navigator.serviceWorker.controller) {
                    note('This browser could not keep a copy of the game, so it needs the ' +
                         'network each time.');
                    return;
                }
                if (worker.state !== 'installed' && worker.state !== 'activated') return;
                if (navigator.serviceWorker.controller) {
                    window.gamePage.offline = 'update';
                    note('A new version of the game is ready: it plays the next time the page ' +
                         'is opened (once every tab of it is closed).');
                } else if (worker.state === 'activated') {
                    window.gamePage.offline = 'kept';
                    note('The game is now kept in this browser: it plays without the network too.');
                }
            });
        });
    }).catch((e) => {
        window.garvolk.say('The browser would not keep a copy of the game for play without the ' +
            'network (' + (e && e.message ? e.message : e) + ').', true);
    });
})();
