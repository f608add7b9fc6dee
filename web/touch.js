// SPDX-License-Identifier: GPL-2.0-or-later
// The game on a phone: the touch pad's buttons, held as a PC's keys are held;
// a swipe on the canvas as an arrow; and, while the game reads a typed line,
// a text field that brings up the phone's own keyboard and hands the game
// each key as it is typed.
'use strict';
(function () {
    const game = window.garvolk;
    if (!game) return;
    const pad = document.getElementById('touch-pad');
    const canvas = document.getElementById('screen');
    const form = document.getElementById('type-form');
    const field = document.getElementById('type-line');

    // Shown where the pointer is a finger or the screen takes touches, or
    // when asked for with ?touch=1.
    const asked = new URLSearchParams(location.search).get('touch') === '1';
    function useTouch() {
        if (document.body.classList.contains('touch')) return;
        document.body.classList.add('touch');
        pad.hidden = false;
        game.fit();
    }
    if (asked || navigator.maxTouchPoints > 0 || matchMedia('(pointer: coarse)').matches) useTouch();
    window.addEventListener('touchstart', useTouch, { passive: true });

    // A held key repeats as a PC's keyboard does by default: after half a
    // second, about eleven times a second.
    const repeatDelay = 500;
    const repeatEvery = 1000 / 10.9;
    function holdKey(button, pointer) {
        const key = button.dataset.key;
        game.key(key);
        button.classList.add('held');
        let timer = setTimeout(function again() {
            game.key(key);
            timer = setTimeout(again, repeatEvery);
        }, repeatDelay);
        const letGo = (e) => {
            if (e.pointerId !== pointer) return;
            clearTimeout(timer);
            button.classList.remove('held');
            for (const kind of ['pointerup', 'pointercancel', 'lostpointercapture'])
                button.removeEventListener(kind, letGo);
        };
        for (const kind of ['pointerup', 'pointercancel', 'lostpointercapture'])
            button.addEventListener(kind, letGo);
    }
    for (const button of pad.querySelectorAll('button')) {
        button.addEventListener('pointerdown', (e) => {
            // The pad never takes the focus from the game, nor starts a
            // selection or a scroll.
            e.preventDefault();
            button.setPointerCapture(e.pointerId);
            holdKey(button, e.pointerId);
        });
        // From the keyboard (Tab to it, then Enter or Space) it is one key.
        button.addEventListener('click', (e) => {
            if (e.detail === 0) game.key(button.dataset.key);
        });
        button.addEventListener('contextmenu', (e) => e.preventDefault());
    }

    // A swipe of a finger on the canvas is one arrow, the way it went.
    const swipeLeast = 24;
    let swipe = null;
    canvas.addEventListener('pointerdown', (e) => {
        if (e.pointerType === 'mouse') return;
        swipe = { id: e.pointerId, x: e.clientX, y: e.clientY };
    });
    canvas.addEventListener('pointerup', (e) => {
        if (!swipe || swipe.id !== e.pointerId) return;
        const dx = e.clientX - swipe.x;
        const dy = e.clientY - swipe.y;
        swipe = null;
        if (Math.max(Math.abs(dx), Math.abs(dy)) < swipeLeast) return;
        if (Math.abs(dx) > Math.abs(dy)) game.key(dx > 0 ? 'ArrowRight' : 'ArrowLeft');
        else game.key(dy > 0 ? 'ArrowDown' : 'ArrowUp');
    });
    canvas.addEventListener('pointercancel', () => { swipe = null; });

    // The typed line. The field holds exactly what the game has been given
    // of this line: each change of it goes to the game as keys, a character
    // typed as itself and one taken away as Backspace, and a character the
    // game has no key for is taken out of it at once.
    let given = '';
    document.addEventListener('garvolk-line', (e) => {
        const reading = e.detail.reading && document.body.classList.contains('touch');
        given = '';
        field.value = '';
        form.hidden = !reading;
        if (!reading && document.activeElement === field) game.focusGame();
        game.fit();
    });
    field.addEventListener('input', () => {
        // A character the game has no key for is not kept.
        const now = Array.from(field.value).filter((c) => game.takes(c)).join('');
        if (now !== field.value) field.value = now;
        let same = 0;
        while (same < given.length && same < now.length && given[same] === now[same]) ++same;
        for (let i = [...given.slice(same)].length; i > 0; --i) game.key('Backspace');
        for (const c of now.slice(same)) game.key(c);
        given = now;
    });
    field.addEventListener('keydown', (e) => {
        if (e.key !== 'Enter') return;
        e.preventDefault();
        game.key('Enter');
    });
    form.addEventListener('submit', (e) => e.preventDefault());
})();
