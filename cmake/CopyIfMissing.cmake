# SPDX-License-Identifier: GPL-2.0-or-later
# Copies SOURCE to TARGET only when TARGET does not exist yet, so a player's
# chart survives every rebuild.
if(NOT EXISTS "${TARGET}")
    configure_file("${SOURCE}" "${TARGET}" COPYONLY)
endif()
