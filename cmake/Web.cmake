# SPDX-License-Identifier: GPL-2.0-or-later
# The game in a web page, built with Emscripten (emcmake): the game's own
# sources, the machine's models and the web machine, and the page around them,
# assembled in site/ as a static folder any web server can serve. The
# screens, sprite sheet, title picture and starting chart are the native
# build's play folder (GARVOLK_PLAY_DATA), made by the native tools.
set(GARVOLK_PLAY_DATA "" CACHE PATH "The native build's play folder")
set(GARVOLK_NATIVE_TOOLS "" CACHE PATH "The native build's folder, with garvolk-icon")
include(${CMAKE_CURRENT_LIST_DIR}/PlayFiles.cmake)
if(NOT GARVOLK_PLAY_DATA OR NOT EXISTS ${GARVOLK_PLAY_DATA}/${GARVOLK_SPRITE_FILE})
    message(FATAL_ERROR "The web edition needs the native build's play folder: configure "
        "with -DGARVOLK_PLAY_DATA=<native build>/play (make web does)")
endif()
if(NOT GARVOLK_NATIVE_TOOLS OR NOT EXISTS ${GARVOLK_NATIVE_TOOLS}/garvolk-icon)
    message(FATAL_ERROR "The web edition's icons are drawn by the native garvolk-icon: "
        "configure with -DGARVOLK_NATIVE_TOOLS=<native build> (make web does)")
endif()

include_directories(${CMAKE_SOURCE_DIR}/src)
# Every ending of the game is an exception: they must be caught in the page too.
add_compile_options(-fexceptions)

file(GLOB WEB_SOURCES CONFIGURE_DEPENDS src/device/backend/web/*.cpp)
list(APPEND WEB_SOURCES ${DEVICE_SOURCES} ${GAME_SOURCES})
# The speaker's voice is the native one. The page is a machine without SDL:
# the window's factory gives nothing there, and no library of it failed.
# Every game is recorded as the native recorder records it, and a recording
# is watched as the native replay shows it: the recording machines and the
# sessions are the native ones, with the page's deflate and SHA-256 in place
# of zlib's and libcrypto's, and no recording file (the page keeps it).
file(GLOB WEB_RECORDING_SOURCES CONFIGURE_DEPENDS src/device/backend/recording/*.cpp)
list(REMOVE_ITEM WEB_RECORDING_SOURCES
    ${CMAKE_SOURCE_DIR}/src/device/backend/recording/bytes.cpp
    ${CMAKE_SOURCE_DIR}/src/device/backend/recording/sha256.cpp
    ${CMAKE_SOURCE_DIR}/src/device/backend/recording/recording_file.cpp)
list(APPEND WEB_SOURCES ${WEB_RECORDING_SOURCES}
    ${CMAKE_SOURCE_DIR}/src/recorder/session.cpp
    ${CMAKE_SOURCE_DIR}/src/recorder/game_tally.cpp
    ${CMAKE_SOURCE_DIR}/src/recorder/witness.cpp
    ${CMAKE_SOURCE_DIR}/src/device/backend/terminal/signals.cpp)
list(APPEND WEB_SOURCES
    ${CMAKE_SOURCE_DIR}/src/device/backend/audio/speaker_voice.cpp
    ${CMAKE_SOURCE_DIR}/src/device/backend/audio/tone_queue.cpp
    ${CMAKE_SOURCE_DIR}/src/device/backend/window/sdl_window.cpp
    ${CMAKE_SOURCE_DIR}/src/programs/last_words.cpp)

set(SITE_DIR ${CMAKE_BINARY_DIR}/site)
set(PAGE_LIBRARY ${CMAKE_SOURCE_DIR}/src/device/backend/web/page.js)
add_executable(garvolk-web src/programs/web_main.cpp src/programs/web_page_calls.cpp ${WEB_SOURCES})
# The page is built without the sanitizers: its replays take the CPU a check
# allows.
target_compile_definitions(garvolk-web PRIVATE GARVOLK_VERSION="${PROJECT_VERSION}"
    GARVOLK_REPLAY_CPU_SCALE=1)
set_target_properties(garvolk-web PROPERTIES OUTPUT_NAME game RUNTIME_OUTPUT_DIRECTORY ${SITE_DIR}
    LINK_DEPENDS ${PAGE_LIBRARY})
# The waits hand the browser its event loop back (Asyncify), each program is
# a fresh instance the page makes (a restart without a reload), and the chart
# is kept in IndexedDB.
target_link_options(garvolk-web PRIVATE
    -fexceptions
    -sASYNCIFY
    "-sASYNCIFY_IMPORTS=['page_wait','page_chart_lock','page_chart_unlock','page_deflate','page_inflate']"
    "-sEXPORTED_FUNCTIONS=['_main','_malloc','_free','_web_file_bytes_handed','_web_chart_refusal']"
    -sASYNCIFY_STACK_SIZE=65536
    -sMODULARIZE
    -sEXPORT_NAME=createGame
    -sENVIRONMENT=web
    -sALLOW_MEMORY_GROWTH
    -sEXIT_RUNTIME=0
    "-sEXPORTED_RUNTIME_METHODS=['FS','addRunDependency','removeRunDependency','UTF8ToString']"
    -lidbfs.js
    --js-library ${PAGE_LIBRARY})

# The speaker's voice for the page's audio worklet: the native tone queue and
# voice on their own, a module with no loader, which the worklet instantiates
# on the sound's thread.
add_executable(garvolk-voice src/device/backend/web/voice/voice_calls.cpp
    ${CMAKE_SOURCE_DIR}/src/device/backend/audio/speaker_voice.cpp
    ${CMAKE_SOURCE_DIR}/src/device/backend/audio/tone_queue.cpp)
set_target_properties(garvolk-voice PROPERTIES OUTPUT_NAME voice SUFFIX .wasm
    RUNTIME_OUTPUT_DIRECTORY ${SITE_DIR})
target_compile_options(garvolk-voice PRIVATE -fno-exceptions)
target_link_options(garvolk-voice PRIVATE -fno-exceptions -sSTANDALONE_WASM --no-entry
    -sALLOW_MEMORY_GROWTH)

# The page, and the game's data beside it with the list the page fetches.
# The offline worker is written by the seal, below.
file(GLOB PAGE_FILES LIST_DIRECTORIES false CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/web/*)
list(REMOVE_ITEM PAGE_FILES ${CMAKE_SOURCE_DIR}/web/sw.js)
set(SITE_OUTPUTS)
foreach(page_file ${PAGE_FILES})
    get_filename_component(page_name ${page_file} NAME)
    add_custom_command(OUTPUT ${SITE_DIR}/${page_name}
        COMMAND ${CMAKE_COMMAND} -E copy ${page_file} ${SITE_DIR}/${page_name}
        DEPENDS ${page_file} VERBATIM)
    list(APPEND SITE_OUTPUTS ${SITE_DIR}/${page_name})
endforeach()
# SHA-256 for a page that is no secure context (the browser then gives none):
# the npm package web/vendor's lock file pins, its modules as they are, which
# the page imports only there.
set(VENDOR_DIR ${CMAKE_BINARY_DIR}/vendor)
set(HASHES_MODULES sha2.js _md.js _u64.js utils.js LICENSE)
set(HASHES_OUTPUTS)
foreach(module ${HASHES_MODULES})
    list(APPEND HASHES_OUTPUTS ${SITE_DIR}/noble-hashes/${module})
endforeach()
add_custom_command(OUTPUT ${HASHES_OUTPUTS}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${VENDOR_DIR} ${SITE_DIR}/noble-hashes
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/web/vendor/package.json
        ${CMAKE_SOURCE_DIR}/web/vendor/package-lock.json ${VENDOR_DIR}
    COMMAND npm ci --no-audit --no-fund --ignore-scripts --prefix ${VENDOR_DIR}
    COMMAND ${CMAKE_COMMAND} -E chdir ${VENDOR_DIR}/node_modules/@noble/hashes
        ${CMAKE_COMMAND} -E copy ${HASHES_MODULES} ${SITE_DIR}/noble-hashes
    DEPENDS ${CMAKE_SOURCE_DIR}/web/vendor/package.json ${CMAKE_SOURCE_DIR}/web/vendor/package-lock.json
    VERBATIM)
list(APPEND SITE_OUTPUTS ${HASHES_OUTPUTS})
# The game's own icon, for the page and for a phone's home screen.
set(GARVOLK_ICON_TOOL ${GARVOLK_NATIVE_TOOLS}/garvolk-icon)
foreach(size 192 512)
    add_custom_command(OUTPUT ${SITE_DIR}/icon-${size}.png
        COMMAND ${GARVOLK_ICON_TOOL} ${GARVOLK_PLAY_DATA}/${GARVOLK_SPRITE_FILE} ${SITE_DIR}/icon-${size}.png
            ${size}
        DEPENDS ${GARVOLK_ICON_TOOL} ${GARVOLK_PLAY_DATA}/${GARVOLK_SPRITE_FILE} VERBATIM)
    list(APPEND SITE_OUTPUTS ${SITE_DIR}/icon-${size}.png)
endforeach()
add_custom_target(site ALL DEPENDS ${SITE_OUTPUTS}
    COMMAND ${CMAKE_COMMAND} -DFROM=${GARVOLK_PLAY_DATA} -DTO=${SITE_DIR}/play
        -P ${CMAKE_SOURCE_DIR}/cmake/WebPlayData.cmake
    VERBATIM)

# Once everything else is in place: the offline worker with the build's
# digest, and the compressed copies.
add_custom_target(site-seal ALL
    COMMAND ${CMAKE_COMMAND} -DSITE=${SITE_DIR} -DTEMPLATE=${CMAKE_SOURCE_DIR}/web/sw.js
        -P ${CMAKE_SOURCE_DIR}/cmake/WebSeal.cmake
    VERBATIM)
add_dependencies(site-seal site garvolk-web garvolk-voice)
