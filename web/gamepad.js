// SPDX-License-Identifier: GPL-2.0-or-later
// Gamepads, through the browser's Gamepad API: the d-pad and the left stick
// walk, held as a key is held; the bottom face button is Space, the right face
// button and Start are Enter, Back (Select) is Q. A pad plugged in mid-game
// works at once. The pads are looked at once a display frame while one is
// connected, and never otherwise; the touch pad hides while one is used.
'use strict';
(function () {
    const game = window.garvolk;
    if (!game || typeof navigator.getGamepads !== 'function') return;

    // The standard mapping's buttons.
    const buttons = [
        [12, 'ArrowUp'], [13, 'ArrowDown'], [14, 'ArrowLeft'], [15, 'ArrowRight'],
        [0, ' '], [1, 'Enter'], [9, 'Enter'], [8, 'q'],
    ];
    const stick = 0.5;
    const repeatDelay = 500;
    const repeatEvery = 1000 / 10.9;
    // Each key held on any pad: when it was pressed, and when it is next
    // repeated.
    const held = new Map();
    let looking = 0;

    function pressed(pad) {
        const keys = new Set();
        for (const [index, key] of buttons) {
            const b = pad.buttons[index];
            if (b && (b.pressed || b.value > 0.5)) keys.add(key);
        }
        const [x = 0, y = 0] = pad.axes;
        if (y < -stick) keys.add('ArrowUp');
        if (y > stick) keys.add('ArrowDown');
        if (x < -stick) keys.add('ArrowLeft');
        if (x > stick) keys.add('ArrowRight');
        return keys;
    }

    function look(now) {
        looking = 0;
        const pads = Array.from(navigator.getGamepads() || []).filter((p) => p && p.connected);
        if (pads.length === 0) {
            held.clear();
            return;
        }
        const down = new Set();
        for (const pad of pads) for (const key of pressed(pad)) down.add(key);
        for (const key of held.keys()) if (!down.has(key)) held.delete(key);
        for (const key of down) {
            const was = held.get(key);
            if (!was) {
                held.set(key, now + repeatDelay);
                document.body.classList.add('gamepad');
                game.key(key);
            } else if (now >= was) {
                held.set(key, was + repeatEvery);
                game.key(key);
            }
        }
        looking = requestAnimationFrame(look);
    }
    function startLooking() {
        if (!looking) looking = requestAnimationFrame(look);
    }
    window.addEventListener('gamepadconnected', startLooking);
    // The last pad unplugged, the touch pad is back.
    window.addEventListener('gamepaddisconnected', () => {
        if (!Array.from(navigator.getGamepads() || []).some((p) => p && p.connected))
            document.body.classList.remove('gamepad');
    });
    // A pad already connected when the page opens. (A browser may refuse the
    // pads to a page without a secure context: it plays without them.)
    try {
        if (Array.from(navigator.getGamepads() || []).some((p) => p && p.connected)) startLooking();
    } catch (e) {
        window.removeEventListener('gamepadconnected', startLooking);
    }
    // A finger on the screen brings the touch pad back.
    document.addEventListener('pointerdown', (e) => {
        if (e.pointerType === 'touch') document.body.classList.remove('gamepad');
    });
})();
