# SPDX-License-Identifier: GPL-2.0-or-later
"""What a terminal of 80 x 25 would show, rebuilt from the bytes a program
writes to it: enough of xterm's controls for a curses program (cursor moves,
erases, inserts, repeats, the scrolling area) to know what stands where and
where the cursor is. Colours and character sets are read and let go: the
bench asks only which characters stand on the screen."""

import codecs
import re

# A control sequence: ESC [, parameters, intermediates, the final byte.
_CSI = re.compile(rb"\x1b\[([0-?]*)([ -/]*)([@-~])")


class TerminalScreen:
    def __init__(self, cols=80, rows=25):
        self.cols, self.rows = cols, rows
        self.cells = [[" "] * cols for _ in range(rows)]
        self.row = self.col = 0  # from 0
        self.pending_wrap = False
        self.insert_mode = False
        self.top, self.bottom = 0, rows - 1
        self.saved = (0, 0)
        self.cursor_visible = True
        self.last = " "
        self.application_cursor = False  # arrows are sent as ESC O x, not ESC [ x
        self._decoder = codecs.getincrementaldecoder("utf-8")(errors="replace")
        self._rest = b""

    def text(self, row):
        """Screen row row (from 1) as a string."""
        return "".join(self.cells[row - 1])

    def lines(self):
        return ["".join(r).rstrip() for r in self.cells]

    def contains(self, needle):
        return any(needle in "".join(r) for r in self.cells)

    def find(self, character, rows=None):
        """(row, col) from 1 of each place that shows character."""
        found = []
        for r in rows or range(1, self.rows + 1):
            for c, ch in enumerate(self.cells[r - 1]):
                if ch == character:
                    found.append((r, c + 1))
        return found

    def at(self, row, col):
        if 1 <= row <= self.rows and 1 <= col <= self.cols:
            return self.cells[row - 1][col - 1]
        return None

    def cursor(self):
        return self.row + 1, self.col + 1

    def feed(self, data):
        data = self._rest + data
        self._rest = b""
        i, n = 0, len(data)
        while i < n:
            b = data[i]
            if b == 0x1B:
                used = self._escape(data, i)
                if used == 0:  # an unfinished sequence waits for the next bytes
                    self._rest = data[i:]
                    return
                i += used
            elif b < 0x20 or b == 0x7F:
                self._control(b)
                i += 1
            else:
                j = i
                while j < n and data[j] >= 0x20 and data[j] != 0x7F and data[j] != 0x1B:
                    j += 1
                for ch in self._decoder.decode(data[i:j]):
                    self._put(ch)
                i = j

    def _control(self, b):
        if b == 0x0D:
            self.col, self.pending_wrap = 0, False
        elif b == 0x0A or b == 0x0B or b == 0x0C:
            self._line_feed()
        elif b == 0x08:
            self.col, self.pending_wrap = max(0, self.col - 1), False
        elif b == 0x09:
            self.col = min(self.cols - 1, (self.col // 8 + 1) * 8)

    def _line_feed(self):
        self.pending_wrap = False
        if self.row == self.bottom:
            self._scroll_up(self.top, self.bottom, 1)
        elif self.row < self.rows - 1:
            self.row += 1

    def _scroll_up(self, top, bottom, n):
        for _ in range(n):
            del self.cells[top]
            self.cells.insert(bottom, [" "] * self.cols)

    def _scroll_down(self, top, bottom, n):
        for _ in range(n):
            del self.cells[bottom]
            self.cells.insert(top, [" "] * self.cols)

    def _put(self, ch):
        if self.pending_wrap:
            self.col = 0
            self._line_feed()
        line = self.cells[self.row]
        if self.insert_mode:
            line.insert(self.col, ch)
            del line[self.cols]
        else:
            line[self.col] = ch
        self.last = ch
        if self.col == self.cols - 1:
            self.pending_wrap = True
        else:
            self.col += 1

    def _escape(self, data, i):
        """Bytes used by the escape sequence at i, or 0 when it is not whole yet."""
        if i + 1 >= len(data):
            return 0
        kind = data[i + 1]
        if kind == ord("["):
            m = _CSI.match(data, i)
            if not m:
                # Not whole yet, or not a sequence at all: wait a little, then drop ESC.
                return 0 if len(data) - i < 32 else 1
            self._csi(m.group(1).decode(), m.group(2), chr(m.group(3)[0]))
            return m.end() - i
        if kind == ord("]"):  # an operating system command, up to BEL or ESC \
            for j in range(i + 2, len(data)):
                if data[j] == 0x07:
                    return j + 1 - i
                if data[j] == 0x1B and j + 1 < len(data) and data[j + 1] == ord("\\"):
                    return j + 2 - i
            return 0
        if kind in b"()*+":  # a character set designation
            return 3 if i + 2 < len(data) else 0
        if kind == ord("7"):
            self.saved = (self.row, self.col)
        elif kind == ord("8"):
            self.row, self.col = self.saved
        elif kind == ord("M"):  # reverse index
            if self.row == self.top:
                self._scroll_down(self.top, self.bottom, 1)
            elif self.row > 0:
                self.row -= 1
        elif kind == ord("D"):
            self._line_feed()
        elif kind == ord("E"):
            self.col = 0
            self._line_feed()
        elif kind == ord("c"):
            self.__init__(self.cols, self.rows)
        return 2

    def _csi(self, params, intermediates, final):
        private = params.startswith("?") or params.startswith(">") or params.startswith("=")
        numbers = [int(p) if p.isdigit() else 0 for p in params.lstrip("?>=").split(";")] if params else []

        def arg(k, default=1):
            v = numbers[k] if k < len(numbers) else 0
            return v if v else default

        if final not in "mhl":
            self.pending_wrap = False
        if intermediates:
            return
        if final in "hl":
            on = final == "h"
            if private:
                if 25 in numbers:
                    self.cursor_visible = on
                if 1 in numbers:
                    self.application_cursor = on
                if 1049 in numbers or 47 in numbers or 1047 in numbers:
                    self.cells = [[" "] * self.cols for _ in range(self.rows)]
            elif 4 in numbers:
                self.insert_mode = on
            return
        if private:
            return
        if final in "Hf":
            self.row = min(self.rows - 1, arg(0) - 1)
            self.col = min(self.cols - 1, arg(1) - 1)
        elif final == "A":
            self.row = max(self.top if self.row >= self.top else 0, self.row - arg(0))
        elif final == "B":
            self.row = min(self.bottom if self.row <= self.bottom else self.rows - 1, self.row + arg(0))
        elif final == "C":
            self.col = min(self.cols - 1, self.col + arg(0))
        elif final == "D":
            self.col = max(0, self.col - arg(0))
        elif final == "G" or final == "`":
            self.col = min(self.cols - 1, arg(0) - 1)
        elif final == "d":
            self.row = min(self.rows - 1, arg(0) - 1)
        elif final == "J":
            how = arg(0, 0)
            if how == 0:
                self.cells[self.row][self.col :] = [" "] * (self.cols - self.col)
                for r in range(self.row + 1, self.rows):
                    self.cells[r] = [" "] * self.cols
            elif how == 1:
                for r in range(self.row):
                    self.cells[r] = [" "] * self.cols
                self.cells[self.row][: self.col + 1] = [" "] * (self.col + 1)
            else:
                self.cells = [[" "] * self.cols for _ in range(self.rows)]
        elif final == "K":
            how = arg(0, 0)
            line = self.cells[self.row]
            if how == 0:
                line[self.col :] = [" "] * (self.cols - self.col)
            elif how == 1:
                line[: self.col + 1] = [" "] * (self.col + 1)
            else:
                self.cells[self.row] = [" "] * self.cols
        elif final == "X":
            n = min(arg(0), self.cols - self.col)
            self.cells[self.row][self.col : self.col + n] = [" "] * n
        elif final == "@":
            line = self.cells[self.row]
            for _ in range(arg(0)):
                line.insert(self.col, " ")
                del line[self.cols]
        elif final == "P":
            line = self.cells[self.row]
            for _ in range(arg(0)):
                del line[self.col]
                line.append(" ")
        elif final == "b":
            for _ in range(arg(0)):
                self._put(self.last)
        elif final == "L":
            if self.top <= self.row <= self.bottom:
                self._scroll_down(self.row, self.bottom, arg(0))
        elif final == "M":
            if self.top <= self.row <= self.bottom:
                self._scroll_up(self.row, self.bottom, arg(0))
        elif final == "S":
            self._scroll_up(self.top, self.bottom, arg(0))
        elif final == "T":
            self._scroll_down(self.top, self.bottom, arg(0))
        elif final == "r":
            self.top = arg(0) - 1
            self.bottom = min(self.rows, arg(1, self.rows)) - 1
            self.row = self.col = 0
