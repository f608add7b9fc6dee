// SPDX-License-Identifier: GPL-2.0-or-later
// While the program and its files come, the canvas says so, with how much has
// come, instead of staying black. The program's first picture covers it.
'use strict';
(function () {
    const canvas = document.getElementById('screen');
    const draw = canvas.getContext('2d', { alpha: false });
    let expected = 0;
    // Whether some file's size is not known ahead: then what has come is
    // said, with no bar.
    let unknown = false;
    let came = 0;
    let shown = '';
    let frame = 0;
    function paint() {
        frame = 0;
        if (window.gamePage && window.gamePage.pictures > 0) return;
        const known = expected > 0 && !unknown;
        const part = known ? Math.min(1, came / expected) : 0;
        const said = known ? Math.floor(100 * part) + '%' : Math.round(came / 1024) + ' KB';
        if (said === shown) return;
        shown = said;
        draw.fillStyle = '#000';
        draw.fillRect(0, 0, 640, 480);
        draw.fillStyle = '#aaa';
        draw.font = '16px monospace';
        draw.textAlign = 'center';
        draw.fillText('Loading the game… ' + said, 320, 232);
        if (!known) return;
        draw.strokeStyle = '#555';
        draw.strokeRect(170.5, 250.5, 300, 12);
        draw.fillStyle = '#55f';
        draw.fillRect(172, 252, Math.round(297 * part), 9);
    }
    function later() {
        if (!frame) frame = requestAnimationFrame(paint);
    }
    window.garvolkLoading = {
        expect(bytes) {
            if (bytes === null) unknown = true;
            else expected += bytes;
            later();
        },
        fetched(bytes) { came += bytes; later(); },
    };
    paint();
})();
