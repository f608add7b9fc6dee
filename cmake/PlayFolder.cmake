# SPDX-License-Identifier: GPL-2.0-or-later
# Assembles build/play: the game, its screens and its compiled pictures. The
# chart is copied only when the folder has none, so a rebuild never erases it.
# The title picture is the file "garvolk" (cmake/PlayFiles.cmake), so the game
# itself is copied in as "garvolk.bin".
include(${CMAKE_CURRENT_LIST_DIR}/PlayFiles.cmake)
file(MAKE_DIRECTORY ${PLAY_DIR})

file(GLOB SCREEN_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/screens/*.asc)
set(PLAY_OUTPUTS)
foreach(screen ${SCREEN_FILES})
    get_filename_component(screen_name ${screen} NAME)
    add_custom_command(OUTPUT ${PLAY_DIR}/${screen_name}
        COMMAND ${CMAKE_COMMAND} -E copy ${screen} ${PLAY_DIR}/${screen_name}
        DEPENDS ${screen} VERBATIM)
    list(APPEND PLAY_OUTPUTS ${PLAY_DIR}/${screen_name})
endforeach()

add_custom_command(OUTPUT ${PLAY_DIR}/garvolk.bin
    COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:garvolk> ${PLAY_DIR}/garvolk.bin
    DEPENDS garvolk VERBATIM)
list(APPEND PLAY_OUTPUTS ${PLAY_DIR}/garvolk.bin)

add_custom_command(OUTPUT ${PLAY_DIR}/${GARVOLK_SPRITE_FILE}
    COMMAND garvolk-sprites ${CMAKE_SOURCE_DIR}/data/sprites.txt ${PLAY_DIR}/${GARVOLK_SPRITE_FILE}
    DEPENDS garvolk-sprites ${CMAKE_SOURCE_DIR}/data/sprites.txt VERBATIM)
list(APPEND PLAY_OUTPUTS ${PLAY_DIR}/${GARVOLK_SPRITE_FILE})

add_custom_command(OUTPUT ${PLAY_DIR}/${GARVOLK_TITLE_FILE}
    COMMAND garvolk-title ${CMAKE_SOURCE_DIR}/data/title.txt ${PLAY_DIR}/${GARVOLK_TITLE_FILE}
    DEPENDS garvolk-title ${CMAKE_SOURCE_DIR}/data/title.txt VERBATIM)
list(APPEND PLAY_OUTPUTS ${PLAY_DIR}/${GARVOLK_TITLE_FILE})

add_custom_target(play_folder ALL DEPENDS ${PLAY_OUTPUTS})

# The starting chart, for a play folder that has none: without a chart the
# first game would lose the display the player chose.
add_custom_target(play_chart ALL
    COMMAND ${CMAKE_COMMAND} -DSOURCE=${CMAKE_SOURCE_DIR}/data/${GARVOLK_CHART_FILE}
        -DTARGET=${PLAY_DIR}/${GARVOLK_CHART_FILE} -P ${CMAKE_SOURCE_DIR}/cmake/CopyIfMissing.cmake
    VERBATIM)
