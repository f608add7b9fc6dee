// SPDX-License-Identifier: GPL-2.0-or-later
// What a screen reader says (the live region #spoken): the question the game
// asks, and in play the load, the score and the screen number as they change,
// never the clock's seconds; outside play, the lines a new screen brings, as
// the ending and the chart. How the program ended is the page's message.
'use strict';
(function () {
    const spoken = document.getElementById('spoken');
    let reading = false;
    let said = '';
    let inPlay = null;
    let lastScreen = new Set();

    function speak(text) {
        if (!text) return;
        said = text;
        spoken.textContent = text;
    }

    // The status bar's row of labels, and the numbers in the row below it.
    function playFigures(lines) {
        const labels = lines.findIndex((l) => /Score:.*Binbags carried:.*Screen number:/.test(l));
        if (labels < 0 || labels + 1 >= lines.length) return null;
        const n = (lines[labels + 1].match(/-?\d+/g) || []).map(Number);
        if (n.length < 3) return null;
        return { score: n[0], load: n[1], screen: n[2] };
    }

    document.addEventListener('garvolk-text', (e) => {
        const lines = e.detail.lines;
        const now = playFigures(lines);
        if (now) {
            const was = inPlay;
            inPlay = now;
            lastScreen = new Set();
            if (!was || was.screen !== now.screen) {
                speak('Screen ' + now.screen + '. Score ' + now.score + '. Load ' + now.load + '.');
                return;
            }
            const changed = [];
            if (now.load !== was.load) changed.push('Load ' + now.load + '.');
            if (now.score !== was.score) changed.push('Score ' + now.score + '.');
            if (changed.length) speak(changed.join(' '));
            return;
        }
        inPlay = null;
        const shown = lines.map((l) => l.trim()).filter((l) => l);
        const fresh = shown.filter((l) => !lastScreen.has(l));
        lastScreen = new Set(shown);
        // The typed line's own echo is the visitor's, not the game's news.
        if (fresh.length && !reading) speak(fresh.join('\n'));
    });

    document.addEventListener('garvolk-line', (e) => {
        reading = e.detail.reading;
        if (!reading) return;
        const lines = window.garvolk.lines();
        const prompt = (lines[e.detail.row - 1] || '').trim();
        if (prompt && !said.split('\n').includes(prompt)) speak(prompt);
    });
})();
