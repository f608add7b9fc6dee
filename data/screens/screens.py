#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-2.0-or-later
"""The town's screens, drawn as the game shows them.

Writes screen1.asc .. screenN.asc beside this file: each map below becomes 32
rows of 40 glyphs with CR LF line ends. '@' marks the dump point (a blank in
the file). The time limit is the screen's factor times the seconds that
`garvolk-screen solve` needs for its route at 3 steps a second, and the file is
signed with `garvolk-screen sign`.

    python3 data/screens/screens.py build/garvolk-screen
"""

import math
import pathlib
import random
import re
import subprocess
import sys

HERE = pathlib.Path(__file__).resolve().parent

# The glyphs below 32 have pictures of their own on the screen.
LOW = {"☺": 1, "☻": 2, "◄": 17, "‼": 19, "¶": 20, "§": 21}

SCREENS = []


def screen(factor, art):
    SCREENS.append((factor, art))


# 1. High Street: shops on both sides, a few bins on the pavements.
screen(1.95, r"""
█████████  ██████████  ████████  ███████
█[] []  █  █[]    []█  █[]  []█  █[] []█
█       █  █        █  █      █  █     █
████  ███  █████  ███  ███  ███  ██  ███

  >  >  >  >  >  >  >  >  >  >  >  >

   Ö                @            Ü
  <  <  <  <  <  <  <  <  <  <  <  <

████  ███  █████  ███  ███  ███  ██  ███
█       █  █      Ö █  █      █  █     █
█[] []  █  █[]    []█  █[]  []█  █[] []█
█████████  ██████████  ████████  ███████
         ^^          ^^        ^^
         ^^          ^^        ^^
█████████  ██████████  ████████  ███████
█[]   []█  █[]    []█  █[]  []█  █[] []█
█   Ö   █  █        █  █      █  █  Ü  █
███   ███  ████  ████  ███  ███  ██  ███

  ¥     ¥     ¥     ¥     ¥     ¥     ¥

████  ███  █████  ███  ███  ███  ██  ███
█       █  █        █  █      █  █     █
█[] []  █  █[]    []█  █[]  []█  █[] []█
█████████  ██████████  ████████  ███████

  ^^^   ^^^   ^^^   ^^^   ^^^   ^^^
     Ö                        Ü
  ^^^   ^^^   ^^^   ^^^   ^^^   ^^^
████████████████████████████████████████
""")

# 2. The Market: stalls under awnings, bins between them.
screen(1.9, r"""
████████████████████████████████████████
█«»«»«»«»«»«»«»«»«»«»«»«»«»«»«»«»«»«»«»█
█                                      █
█ (__) (__) (__)   ¥¥   (__) (__) (__) █
█ (__) (__) (__)   ¥¥   (__) (__) (__) █
█   Ö                             Ü    █
█ (__) (__) (__)        (__) (__) (__) █
█ (__) (__) (__)    @   (__) (__) (__) █
█                                      █
█ [$$] [$$] [$$]        [$$] [$$] [$$] █
█ [$$] [$$] [$$] Ö      [$$] [$$] [$$] █
█                                 Ö    █
█ (__) (__) (__)   ^^   (__) (__) (__) █
█ (__) (__) (__)   ^^   (__) (__) (__) █
█Ü                                     █
████████████████████████  ██████████████
    >   >   >   >   >   >   >   >   >

████████  ██████████████████████  ██████
█»«»«»«█  █ [$$]   [$$]   [$$]  █  █«»«█
█      █  █                  Ü  █  █  Ö█
█  Ö   █  █ [$$]   [$$]   [$$]  █  █   █
███  ███  █                     █  ██ ██
          ██████████  ██████████
  <   <   <   <   <   <   <   <   <


█████  ███████  ██████  ███████  ███████
█¥        █  Ö     █         █     Ü   █
█  (__)   █        █  (__)   █         █
█         █  ^^^   █         █    «»   █
████████████████████████████████████████
""")

# 3. The Park: hedges and ponds, dogs walking the paths in pairs.
screen(1.85, r"""
########################################
#^^^^     ^^^^^^^^^^^^^^^^^     ^^^^^^^#
#^Ö^^  ☺  ^^^^^^^^^^^^^^^^^  ☻  ^^^^Ü^^#
#^^^^     ^^^^^^^^^^^^^^^^^     ^^^^^^^#
#                                      #
#   ####    ¥  ¥  ¥  ¥  ¥    ####      #
#   #Ü #                     #  #   ‼  #
#   #  #   ≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡   #  #      #
#   ## #   ≡             ≡   # ##      #
#          ≡    Ö        ≡             #
#  ¶       ≡             ≡        ¶    #
#          ≡≡≡≡≡≡≡ ≡≡≡≡≡≡≡             #
#                                      #
#    »»»»»»»»»»»»      «««««««««««««   #
#                                      #
#   Ö             @               Ü    #
#                                      #
#    »»»»»»»»»»»»      «««««««««««««   #
#                                      #
#####   ######### ##  ## #########   ###
#^^^#   #^^^^^^^# #    # #^^^^^^^#   #^#
#^Ö^#   #^^^^^^^# # ☺  # #^^^^Ü^^#   #^#
#^^^#   #^^^^^^^# #    # #^^^^^^^#   #^#
#   #   ###   ### ##  ## ###   ###   # #
#                                      #
#    ☻                           ‼     #
#         ^^^^^^        ^^^^^^         #
#  Ü      ^^Ö^^^        ^^^^^^      Ö  #
#         ^^^^^^   ¶    ^^^^^^         #
#                                      #
#                                      #
########################################
""")

# 4. The Factory Yard: machines, crates and drums between the sheds.
screen(1.8, r"""
████████████████████████████████████████
█§§§§§§§§§§§     ◄◄◄◄◄◄     §§§§§§§§§§§█
█§         §                §         §█
█§  Ö      §   [][][][][]   §     Ü   §█
█§         §   [][][][][]   §         §█
█§§§§  §§§§§                §§§§§  §§§§█
█                                      █
█   ()()()     ≡≡≡≡≡≡≡≡≡≡     ()()()   █
█   ()()()     ≡   Ö    ≡     ()()()   █
█              ≡        ≡              █
█   [][][]     ≡≡≡≡  ≡≡≡≡     [][][]   █
█   [] Ö[]                    []Ü []   █
█   []  []    >>>>>>>>>>>>    []  []   █
█   [][  ]                    [][  ]   █
█                                      █
█ ◄◄◄◄◄◄◄◄◄◄◄◄◄◄     ◄◄◄◄◄◄◄◄◄◄◄◄◄◄◄◄◄ █
█                                      █
█   $$$$$$$$$     ☻     $$$$$$$$$$$    █
█   $   Ü   $           $    Ö    $    █
█   $       $     @     $         $    █
█   $$$$ $$$$           $$$$ $$$$$$    █
█                                      █
█ ____  ____  ____  ____  ____  ____   █
█                                      █
█   ()()   Ö   ()()   ()()   Ü  ()()   █
█   ()()       ()()   ()()      ()()   █
█                                      █
█§§§§§§§§§§§§§§§  §§§§§§§§§§§§§§§§§  §§█
█     [][][]                  ≡≡≡≡     █
█  Ö  [][][]        ‼         ≡  ≡  Ü  █
█                             ≡≡≡≡     █
████████████████████████████████████████
""")

# 5. The Alleys: a maze of back passages behind the terraces, carved the
# same way every time, with a few walls knocked through and the bins left in
# the dead ends.
def alleys():
    rng = random.Random(1957)
    grid = [["█"] * 40 for _ in range(32)]
    cells = [(r, c) for r in range(1, 30, 2) for c in range(1, 38, 2)]
    start = (15, 19)
    grid[15][19] = " "
    stack, seen = [start], {start}
    while stack:
        r, c = stack[-1]
        ways = [(r + dr, c + dc) for dr, dc in ((2, 0), (-2, 0), (0, 2), (0, -2))
                if (r + dr, c + dc) in cells and (r + dr, c + dc) not in seen]
        if not ways:
            stack.pop()
            continue
        nr, nc = rng.choice(ways)
        grid[(r + nr) // 2][(c + nc) // 2] = " "
        grid[nr][nc] = " "
        seen.add((nr, nc))
        stack.append((nr, nc))
    for _ in range(110):
        r, c = rng.randrange(1, 30), rng.randrange(1, 38)
        if (r + c) % 2 == 1 and grid[r][c] == "█":
            grid[r][c] = " "
    dead_ends = [(r, c) for r, c in cells if (r, c) != start and
                 sum(grid[r + dr][c + dc] == " " for dr, dc in ((1, 0), (-1, 0), (0, 1), (0, -1))) == 1]
    rng.shuffle(dead_ends)
    for k, (r, c) in enumerate(dead_ends[:9]):
        grid[r][c] = "ÖÜ"[k % 2]
    for r, c in dead_ends[9:17]:
        grid[r][c] = "^"
    for k, (r, c) in enumerate(cells[5::23]):
        if grid[r][c] == " ":
            grid[r][c] = "¥"
    grid[15][19] = "@"
    return "\n" + "\n".join("".join(row) for row in grid) + "\n"


screen(1.75, alleys())

# 6. The Canal: towpaths on both banks, locks and bridges, dogs on the
# towpath.
screen(1.7, r"""
████████████████████████████████████████
█  Ö      ^^^        ^^^      Ü       ^█
█                                      █
█  [][]   ☺     [][]     ☻    [][]     █
█________   _________________   _______█
█≡≡≡≡≡≡≡≡   ≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡   ≡≡≡≡≡≡≡█
█≡≡≡≡≡≡≡≡   ≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡   ≡≡≡≡≡≡≡█
█________   _________________   _______█
█   Ü   ‼            Ö      ¶        Ö █
█                                      █
█ ████  ████  ████  ████  ████  ████   █
█ █Ö █  █  █  █ Ü█  █  █  █Ö █  █ Ü█   █
█ █  █  █  █  █  █  █  █  █  █  █  █   █
█                                      █
█  »»»»»»»»»»»»»»»»»»»»»»»»»»»»»»»»»»  █
█                                      █
█   ☻       Ö       ‼      Ü      ☺    █
█_______________   ____________________█
█≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡   ≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡█
█≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡   ≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡█
█_______________   ____________________█
█                                      █
█  Ö   ¶      ☺      @      ☻     Ü    █
█                                      █
█ ██████  ██████  ██████  ██████  ████ █
█ █Ü   █  █    █  █  Ö █  █    █  █  █ █
█ █    █  █ Ö  █  █    █  █ Ü  █  █  █ █
█ ██ ███  ███ ██  ███ ██  ██ ███  ██ █ █
█                                      █
█  ^^^^     ««««««««««««««««««     ^^^ █
█      Ö                        Ü      █
████████████████████████████████████████
""")

# 7. The Tower Block: seven floors joined by one stairwell at either end;
# the dump point is in the yard at the bottom.
screen(1.65, r"""
████████████████████████████████████████
█Ü ][  ][  ][  ][  ][  ][  ][  ][  ][ Ö█
█                                      █
█  ██████████████████████████████  █████
█  ^^      Ö             ^^       ^^   █
█                                      █
█  ███████████████████████████████  ████
█  ][  ][  ][  ][  ][  ][  Ü][  ][  ][ █
█                                      █
█  █████████████████████████████  ██████
█Ö  ][  ][  ][  ][  ][  ][  ][      ][ █
█                                   Ü  █
█  ███████████████████████████████  ████
█    ¥   ][  ][Ö ][  ][  ][  ][  ]   ][█
█                                      █
█  ███████████████████████████████  ████
█  ][  ][  Ü  ][  ][  ][  ][  ][      Ö█
█                                      █
█  ███████████████████████████████  ████
█  ][  ][  ][  ][  ][Ö ][  ][  ][   [ Ü█
█                                      █
█  ██████████████████████████████  █████
█Ü ][  ][  ][  ][  ][  ][  ][  ][  ][  █
█              Ö                       █
█  ███████████████████████████████  ████
█                                      █
█ #######  ####################  ##### █
█ #Ö   ¶#  #  ^^  ^^  ^^  ^^  #  #  Ü# █
█ #     #     ☺          @      ☻    # █
█ ### ###  #  ^^  ^^  ^^  ^^  #  ## ## █
█                                      █
████████████████████████████████████████
""")

# 8. The Station: platforms between the tracks, a footbridge at each end
# and dogs waiting by the barriers.
screen(1.6, r"""
████████████████████████████████████████
█ ¥  ¥  ¥  ¥  ¥  ¥  ¥  ¥  ¥  ¥  ¥  ¥   █
█   Ö        ☺      Ü      ☻       Ö   █
█ (  )  (  )      (  )      (  ) (  )  █
█ ))((  ))((  ‼   ))((   ¶  ))(( ))((  █
█    _________________________________ █
█  ≡ ≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡ ≡ █
█  ≡ ≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡ ≡ █
█  ≡ _________________________________ █
█  ≡    Ö        ☺     Ü       ☻    Ö  █
█  ≡ >>>>>>>>>>>>>>  @  <<<<<<<<<<<<<<≡█
█  ≡    Ü       ‼     Ö        ¶    Ü  █
█  ≡ _________________________________ █
█  ≡ ≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡ ≡ █
█  ≡ ≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡ ≡ █
█    _________________________________ █
█  Ö      ☻       Ü        ☺       Ö   █
█ ^^^^^^^^^^^^^^^^  ^^^^^^^^^^^^^^^^^^ █
█                                      █
█ ████  ████  ██████████  ████  ████   █
█ █Ü █  █ Ö█  █  ¥¥¥¥  █  █Ü █  █ Ö█   █
█ █  █  █  █  █        █  █  █  █  █   █
█ ██ █  █ ██  ████  ████  ██ █  █ ██   █
█                                      █
█   ☺          ‼            ¶      ☻   █
█ _________________  _________________ █
█ ≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡  ≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡ █
█ ≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡  ≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡ █
█ _________________  _________________ █
█ Ö      Ü      Ö      Ü      Ö      Ü █
█   «    «    «    «    «    «    «    █
████████████████████████████████████████
""")

# 9. The Back Gardens: fenced plots, every one with a dog by its gate.
screen(1.5, r"""
████████████████████████████████████████
█#######  #######  #######  #######    █
█#Ö  Ü #  #Ö   ^#  #^  ÖÖ#  #Ü    #  Ö █
█#  ^  #  #  ^  #  # ^   #  #  ^^ #    █
█### ###  ### ###  ### ###  ### ###    █
█     ☺        ☻        ‼        ¶     █
█                                      █
█  ¥¥¥¥¥¥¥¥¥¥¥¥   ¥¥¥¥¥¥¥¥¥¥¥¥¥¥¥¥¥¥¥  █
█                                      █
█#######  #######  #######  #######    █
█#Ü   Ö#  #  ^  #  #Ö  Ü #  # ^  Ö#  ☻ █
█#  ^  #  #Ö Ü  #  # ^^  #  #  Ü  #    █
█### ###  ### ###  ### ###  ### ###    █
█  ¶        ☺       ☻        ‼         █
█                 @                    █
█  ¥¥¥¥¥¥¥¥¥¥¥¥   ¥¥¥¥¥¥¥¥¥¥¥¥¥¥¥¥¥¥¥  █
█                                      █
█#######  #######  #######  #######    █
█#Ö  ^ #  #ÖÖ Ü #  #  ^ Ü#  #Ö ^  #  ¶ █
█#  Ü  #  #  ^  #  # Ö   #  #  ÖÖ #    █
█### ###  ### ###  ### ###  ### ###    █
█  ☻        ¶        ☺        ‼        █
█                                      █
█ »»»»»»»»»»»»»»»»   ««««««««««««««««« █
█                                      █
█$$$$$$$  $$$$$$$  $$$$$$$  $$$$$$$    █
█$ÖÜ   $  $^^^^Ö$  $Ü^^^^$  $ÖÜ  Ö$    █
█$  ^  $  $  ^  $  $  ^  $  $  ^  $ ‼  █
█$$$ $$$  $$$ $$$  $$$ $$$  $$$ $$$    █
█     ‼        ☺        ☻        ¶     █
█                                      █
████████████████████████████████████████
""")

# 10. The Town Hall: the square, the hall and its gardens, the worst of
# everything at once.
screen(1.35, r"""
████████████████████████████████████████
█ÖÖÖ  ¶  [][]  ######    ######  [][] Ü█
█ÖÖÖ     [][]  #Ü  Ö#    #Ö  Ü#  [][] Ü█
█     ☺        #    #  ☻ #    #     ‼ Ü█
█(__)(__)(__)  ### ##    ## ###  (__) Ü█
█                                     Ü█
█ »»»»»»»»»»»»»»»   ^^   «««««««««««««««
█                                      █
█$$$$$$$$$$$$$   ███████████   $$$$$$$$█
█$Ö ‼◄◄◄◄   Ö$   █ÜÜÜ   ÖÖÖ█   $Ö  ÜÜ $█
█$              ☺█ ÜÜ    ÖÖ█   $   ¶  $█
█$$$$$$  $$$$$$$ ██████ ████ ☻ $$$  $$$█
█                                      █
█  ¥¥¥¥¥¥¥¥¥¥¥¥   ¥  @   ¥   ¥¥¥¥¥¥¥¥¥¥█
█                                      █
█§§§§§§ §§§§§§§§   ☺     ‼  §§§§§§§§§ §█
█§ÖÖÖÖÖÖ      §             §  ÜÜÜÜÜÜ §█
█§      ¶     §    ≡≡≡≡≡    §      ☻  §█
█§§§§§§§§§§§§ §    ≡Ö Ü≡    § §§§§§§§§§█
█                  ≡≡ ≡≡               █
█  (__)  (__)  ☻         ¶  (__)  (__) █
█                                      █
█####### ########   ^^^^   ######## ###█
█#ÖÜÖÜÖÜ   ‼    #   ^^^^   #   ☺  ÜÖÜÖ#█
█#              #          #          #█
█##### ##########   ____   ###### #####█
█                                      █
█   ☻       ‼       ¶       ☺      ☻   █
█ ]Ö[  ]Ü[  ]Ö[  ]Ü[  ]Ö[  ]Ü[  ]Ö[  ]Ü█
█                                      █
█  «    «    «    «    «    «    «    »█
████████████████████████████████████████
""")


def glyphs(line):
    out = bytearray()
    for ch in line:
        if ch == "@":
            out.append(32)
        elif ch in LOW:
            out.append(LOW[ch])
        else:
            out += ch.encode("cp437")
    return bytes(out)


def map_rows(number, art):
    lines = art.strip("\n").split("\n")
    if len(lines) != 32:
        sys.exit(f"screen {number}: {len(lines)} rows, not 32")
    rows, dump = [], None
    for r, line in enumerate(lines, start=1):
        if len(line) > 40:
            sys.exit(f"screen {number}, row {r}: {len(line)} characters")
        line = line.ljust(40)
        if "@" in line:
            dump = (r, line.index("@"))
        rows.append(glyphs(line))
    if dump is None:
        sys.exit(f"screen {number}: no dump point '@'")
    return rows, dump


def write(path, rows, dump, limit):
    head = f"0\r\n{dump[0]},{dump[1]},{limit}\r\n".encode("ascii")
    path.write_bytes(head + b"".join(row + b"\r\n" for row in rows))


def run(tool, *args):
    done = subprocess.run([tool, *args], capture_output=True, text=True)
    return done.returncode, done.stdout + done.stderr


def main():
    tool = sys.argv[1] if len(sys.argv) > 1 else "build/garvolk-screen"
    for number, (factor, art) in enumerate(SCREENS, start=1):
        rows, dump = map_rows(number, art)
        path = HERE / f"screen{number}.asc"
        write(path, rows, dump, 32767)
        run(tool, "sign", str(path))
        status, out = run(tool, "solve", str(path))
        found = re.search(r"route of (\d+) steps", out)
        if not found:
            sys.exit(out)
        seconds = int(found.group(1)) / 3
        limit = min(max(round(factor * seconds), math.ceil(1.3 * seconds)), math.floor(2 * seconds))
        write(path, rows, dump, limit)
        status, out = run(tool, "sign", str(path))
        if status:
            sys.exit(out)
        print(run(tool, "check", str(path))[1] + run(tool, "solve", str(path))[1].split("\n")[0])
        print()


if __name__ == "__main__":
    main()
