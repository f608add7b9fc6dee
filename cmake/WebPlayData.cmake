# SPDX-License-Identifier: GPL-2.0-or-later
# The site's copy of the play folder: the screens, sprite sheet, title picture
# and starting chart (never the native program), and files.txt, the list of
# them the page fetches.
file(REMOVE_RECURSE ${TO})
file(MAKE_DIRECTORY ${TO})
file(GLOB names RELATIVE ${FROM} ${FROM}/*.asc)
list(SORT names)
list(APPEND names sprite.grf garvolk highscr.dat)
set(list "")
foreach(name ${names})
    if(name STREQUAL "highscr.dat")
        # The starting chart, not the one a native game has written since.
        file(COPY_FILE ${CMAKE_CURRENT_LIST_DIR}/../data/highscr.dat ${TO}/${name})
    else()
        file(COPY_FILE ${FROM}/${name} ${TO}/${name})
    endif()
    string(APPEND list "${name}\n")
endforeach()
file(WRITE ${TO}/files.txt "${list}")
