# SPDX-License-Identifier: GPL-2.0-or-later
# The shared chart: garvolk-chart (the server, check and submit) and the
# verifier it starts for every recording, a program of its own that links
# only the game, its replay and what shuts it in.
pkg_check_modules(SQLITE3 REQUIRED IMPORTED_TARGET sqlite3)
pkg_check_modules(LIBPQ REQUIRED IMPORTED_TARGET libpq)
pkg_check_modules(LIBCURL REQUIRED IMPORTED_TARGET libcurl)
pkg_check_modules(LIBSECCOMP REQUIRED IMPORTED_TARGET libseccomp)
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
find_package(nlohmann_json REQUIRED)
find_package(Threads REQUIRED)

# What the verifier needs: the replay, the verdict, the prison.
add_library(garvolk_chart_verdict STATIC
    src/chart/names.cpp src/chart/prison.cpp src/chart/verdict.cpp)
target_link_libraries(garvolk_chart_verdict PUBLIC garvolk_recorder PkgConfig::LIBSECCOMP
    nlohmann_json::nlohmann_json)
if(GARVOLK_SANITIZE OR GARVOLK_FUZZ)
    target_compile_definitions(garvolk_chart_verdict PUBLIC GARVOLK_VERIFY_MEMORY_MB=0)
else()
    target_compile_definitions(garvolk_chart_verdict PUBLIC GARVOLK_VERIFY_MEMORY_MB=256)
endif()

# The server, its store and the clients.
add_library(garvolk_chart STATIC
    src/chart/board_page.cpp src/chart/postgres_store.cpp src/chart/rate_limit.cpp
    src/chart/server.cpp src/chart/sqlite_store.cpp src/chart/submit.cpp src/chart/verifier.cpp)
target_link_libraries(garvolk_chart PUBLIC garvolk_chart_verdict PkgConfig::SQLITE3
    PkgConfig::LIBPQ PkgConfig::LIBCURL PkgConfig::HTTPLIB Threads::Threads)

add_executable(garvolk-chart-verifier src/programs/chart_verifier_main.cpp)
target_link_libraries(garvolk-chart-verifier PRIVATE garvolk_chart_verdict)

file(RELATIVE_PATH verifier_from_chart /prefix/${GARVOLK_BIN_DIR}
    /prefix/${GARVOLK_GAME_DIR}/garvolk-chart-verifier)
add_executable(garvolk-chart src/programs/chart_main.cpp)
target_link_libraries(garvolk-chart PRIVATE garvolk_chart garvolk_launcher)
target_compile_definitions(garvolk-chart PRIVATE
    GARVOLK_VERIFIER_FROM_CHART="${verifier_from_chart}" GARVOLK_VERSION="${PROJECT_VERSION}")
add_dependencies(garvolk-chart garvolk-chart-verifier)

install(TARGETS garvolk-chart RUNTIME DESTINATION ${GARVOLK_BIN_DIR})
install(TARGETS garvolk-chart-verifier RUNTIME DESTINATION ${GARVOLK_GAME_DIR})
garvolk_strip_installed(${GARVOLK_BIN_DIR}/garvolk-chart ${GARVOLK_GAME_DIR}/garvolk-chart-verifier)
