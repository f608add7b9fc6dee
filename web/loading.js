// SPDX-License-Identifier: GPL-2.0-or-later
// While the program and its files come, the canvas says so, with how much has
// come, instead of staying black. The program's first picture covers it.
'use strict';
(function () {
    const canvas = document.getElementById('screen');
    const draw = canvas.getContext('2d', { alpha: false });
    let expected = 0;
    let came = 0;
    let shown = -1;
    let frame = 0;
    function paint() {
        frame = 0;
        if (window.gamePage && window.gamePage.pictures > 0) return;
        const part = expected > 0 ? Math.min(1, came / expected) : 0;
        if (part === shown && expected > 0) return;
        shown = part;
        draw.fillStyle = '#000';
        draw.fillRect(0, 0, 640, 480);
        draw.fillStyle = '#aaa';
        draw.font = '16px monospace';
        draw.textAlign = 'center';
        const said = expected > 0 ? Math.floor(100 * part) + '%' : Math.round(came / 1024) + ' KB';
        draw.fillText('Loading the game… ' + said, 320, 232);
        draw.strokeStyle = '#555';
        draw.strokeRect(170.5, 250.5, 300, 12);
        draw.fillStyle = '#55f';
        draw.fillRect(172, 252, Math.round(297 * part), 9);
    }
    function later() {
        if (!frame) frame = requestAnimationFrame(paint);
    }
    window.garvolkLoading = {
        expect(bytes) { expected += bytes; later(); },
        fetched(bytes) { came += bytes; later(); },
    };
    paint();
})();
