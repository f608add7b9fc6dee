# SPDX-License-Identifier: GPL-2.0-or-later
# The site's copy of the play folder: the screens, sprite sheet, title picture
# and starting chart (never the native program), and files.txt, the list of
# them the page fetches.
include(${CMAKE_CURRENT_LIST_DIR}/PlayFiles.cmake)
file(REMOVE_RECURSE ${TO})
file(MAKE_DIRECTORY ${TO})
file(GLOB names RELATIVE ${FROM} ${FROM}/*.asc)
list(SORT names)
list(APPEND names ${GARVOLK_PLAY_FILES})
set(list "")
foreach(name ${names})
    if(name STREQUAL "${GARVOLK_CHART_FILE}")
        # The starting chart, not the one a native game has written since.
        file(COPY_FILE ${CMAKE_CURRENT_LIST_DIR}/../data/${name} ${TO}/${name})
    else()
        file(COPY_FILE ${FROM}/${name} ${TO}/${name})
    endif()
    string(APPEND list "${name}\n")
endforeach()
file(WRITE ${TO}/files.txt "${list}")
