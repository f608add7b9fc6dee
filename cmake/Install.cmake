# SPDX-License-Identifier: GPL-2.0-or-later
# The player's command, the documents and pictures an install carries, the
# install itself and the Debian package.
#
# Installed programs find everything relative to their own place, so any
# prefix works: the launcher is built knowing the way from its folder to the
# game's data and to the game program, for the layout chosen here.

if(GARVOLK_LAYOUT STREQUAL "standard")
    set(GARVOLK_BIN_DIR bin)
    set(GARVOLK_GAME_DIR lib/garvolk)
    set(GARVOLK_DATA_DIR share/garvolk)
elseif(GARVOLK_LAYOUT STREQUAL "games")
    set(GARVOLK_BIN_DIR games)
    set(GARVOLK_GAME_DIR lib/games/garvolk)
    set(GARVOLK_DATA_DIR share/games/garvolk)
else()
    message(FATAL_ERROR "GARVOLK_LAYOUT is \"${GARVOLK_LAYOUT}\"; it is standard or games")
endif()
set(GARVOLK_DOC_DIR share/doc/garvolk)
set(GARVOLK_MAN_DIR share/man/man6)

file(RELATIVE_PATH data_from_launcher /prefix/${GARVOLK_BIN_DIR} /prefix/${GARVOLK_DATA_DIR})
file(RELATIVE_PATH game_from_launcher /prefix/${GARVOLK_BIN_DIR} /prefix/${GARVOLK_GAME_DIR}/garvolk)

# The launcher's work, and the install said once, which the screen editor's
# play key shares.
file(GLOB LAUNCHER_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/launcher/*.cpp)
add_library(garvolk_launcher STATIC ${LAUNCHER_SOURCES})
target_link_libraries(garvolk_launcher PUBLIC garvolk_device)
target_compile_definitions(garvolk_launcher PRIVATE
    GARVOLK_DATA_FROM_LAUNCHER="${data_from_launcher}"
    GARVOLK_GAME_FROM_LAUNCHER="${game_from_launcher}")
target_link_libraries(garvolk_editor PUBLIC garvolk_launcher)

# The launcher is installed as "garvolk"; in the build tree that name is the
# game program's, so the launcher is built in a folder of its own.
add_executable(garvolk-launcher ${CMAKE_SOURCE_DIR}/src/programs/launcher_main.cpp)
target_link_libraries(garvolk-launcher PRIVATE garvolk_launcher)
set_target_properties(garvolk-launcher PROPERTIES
    OUTPUT_NAME garvolk RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/launcher)
target_compile_definitions(garvolk-launcher PRIVATE GARVOLK_VERSION="${PROJECT_VERSION}")

# The icon: the refuse collector and a full bin from the sprite sheet.
set(GARVOLK_ICON ${CMAKE_BINARY_DIR}/garvolk.png)
add_custom_command(OUTPUT ${GARVOLK_ICON}
    COMMAND garvolk-icon ${PLAY_DIR}/${GARVOLK_SPRITE_FILE} ${GARVOLK_ICON}
    DEPENDS garvolk-icon ${PLAY_DIR}/${GARVOLK_SPRITE_FILE} VERBATIM)

# The manual pages carry the version; the package's are compressed, as
# Debian's are.
set(GARVOLK_MAN_PAGES)
foreach(page garvolk.6 garvolk-screen.6 garvolk-chart.6)
    configure_file(${CMAKE_SOURCE_DIR}/docs/man/${page}.in ${CMAKE_BINARY_DIR}/man/${page} @ONLY)
    if(GARVOLK_LAYOUT STREQUAL "games")
        add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/man/${page}.gz
            COMMAND gzip -9nf -k ${CMAKE_BINARY_DIR}/man/${page}
            DEPENDS ${CMAKE_BINARY_DIR}/man/${page} VERBATIM)
        list(APPEND GARVOLK_MAN_PAGES ${CMAKE_BINARY_DIR}/man/${page}.gz)
    else()
        list(APPEND GARVOLK_MAN_PAGES ${CMAKE_BINARY_DIR}/man/${page})
    endif()
endforeach()
set(GARVOLK_MADE_FILES ${GARVOLK_ICON} ${GARVOLK_MAN_PAGES})
if(GARVOLK_LAYOUT STREQUAL "games")
    add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/changelog.gz
        COMMAND gzip -9n -c ${CMAKE_SOURCE_DIR}/packaging/changelog > ${CMAKE_BINARY_DIR}/changelog.gz
        DEPENDS ${CMAKE_SOURCE_DIR}/packaging/changelog VERBATIM)
    list(APPEND GARVOLK_MADE_FILES ${CMAKE_BINARY_DIR}/changelog.gz)
endif()
add_custom_target(install_files ALL DEPENDS ${GARVOLK_MADE_FILES})
# The icon is drawn from the play folder's sprite sheet: made once, by the play
# folder, never by two rules at once writing the same file.
add_dependencies(install_files play_folder)

install(TARGETS garvolk-launcher garvolk-screen RUNTIME DESTINATION ${GARVOLK_BIN_DIR})
install(TARGETS garvolk garvolk-recorder RUNTIME DESTINATION ${GARVOLK_GAME_DIR})
# A stripped install strips the programs as Debian does: besides their
# symbols, the compilers' notes (.comment, .note) that no one running them
# needs.
function(garvolk_strip_installed)
    install(CODE "
        if(CMAKE_INSTALL_DO_STRIP)
            foreach(program ${ARGN})
                execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
                    \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/\${program}\" COMMAND_ERROR_IS_FATAL ANY)
            endforeach()
        endif()")
endfunction()
garvolk_strip_installed(${GARVOLK_BIN_DIR}/garvolk ${GARVOLK_BIN_DIR}/garvolk-screen
    ${GARVOLK_GAME_DIR}/garvolk ${GARVOLK_GAME_DIR}/garvolk-recorder)

set(GARVOLK_DATA_FILES)
foreach(name ${GARVOLK_PLAY_FILES})
    # The starting chart, not the one a game in the build's play folder wrote.
    if(name STREQUAL "${GARVOLK_CHART_FILE}")
        list(APPEND GARVOLK_DATA_FILES ${CMAKE_SOURCE_DIR}/data/${name})
    else()
        list(APPEND GARVOLK_DATA_FILES ${PLAY_DIR}/${name})
    endif()
endforeach()
foreach(screen ${SCREEN_FILES})
    get_filename_component(screen_name ${screen} NAME)
    list(APPEND GARVOLK_DATA_FILES ${PLAY_DIR}/${screen_name})
endforeach()
install(FILES ${GARVOLK_DATA_FILES} DESTINATION ${GARVOLK_DATA_DIR})

install(FILES ${GARVOLK_MAN_PAGES} DESTINATION ${GARVOLK_MAN_DIR})
install(FILES ${CMAKE_SOURCE_DIR}/packaging/garvolk.desktop DESTINATION share/applications)
install(FILES ${GARVOLK_ICON} DESTINATION share/icons/hicolor/64x64/apps)
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/CHANGELOG.md
    ${CMAKE_SOURCE_DIR}/docs/recordings.md ${CMAKE_SOURCE_DIR}/docs/chart-server.md
    DESTINATION ${GARVOLK_DOC_DIR})
install(FILES ${CMAKE_SOURCE_DIR}/packaging/garvolk-chart.service
    DESTINATION ${GARVOLK_DOC_DIR}/examples)
if(GARVOLK_LAYOUT STREQUAL "games")
    # Debian's form of the licence notice; the licence itself is in
    # /usr/share/common-licenses. The package's own changelog, compressed as
    # Debian's are.
    install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright ${CMAKE_BINARY_DIR}/changelog.gz
        DESTINATION ${GARVOLK_DOC_DIR})
else()
    install(FILES ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION ${GARVOLK_DOC_DIR})
endif()

# `make package`: a Debian package in the games layout.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME garvolk)
set(CPACK_PACKAGE_VENDOR "the Garvolk crew")
set(CPACK_PACKAGE_CONTACT "the Garvolk crew <crew@garvolk.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "refuse collector's action puzzle game, in a terminal or a window")
# One line of the control file's description each.
set(CPACK_PACKAGE_DESCRIPTION "You are the refuse collector: walk the town, pick up the bins and
liners and carry them to the dump point before the time runs out. Above five
items every step may spill one, and the dogs end the game.

GARVOLK plays in a terminal (80x25 colour text) or in a 640x480 sixteen-colour
window, with speaker sound. garvolk-screen checks, signs and solves the screens
a player writes. garvolk-chart serves a shared chart that replays every
recording sent to it before it ranks the run.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The game loads SDL itself when the window is first opened, which the
# library dependencies found in the programs cannot see, and plays in the
# terminal without it: it is recommended here, as Debian does a library loaded
# at run time, in the oldest version with every function the window calls
# (2.0.5).
if(GARVOLK_WINDOW)
    set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libsdl2-2.0-0 (>= 2.0.5)")
endif()
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
