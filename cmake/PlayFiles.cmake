# SPDX-License-Identifier: GPL-2.0-or-later
# The play folder's files besides its screens, by the names the game opens
# them with: the sprite sheet, the title picture and the chart. The build
# makes, installs and puts on the site these; the program says the same names
# in src/device/play_folder.h. Included by the build and by the scripts it
# runs alike.
set(GARVOLK_SPRITE_FILE sprite.grf)
set(GARVOLK_TITLE_FILE garvolk)
set(GARVOLK_CHART_FILE highscr.dat)
set(GARVOLK_PLAY_FILES ${GARVOLK_SPRITE_FILE} ${GARVOLK_TITLE_FILE} ${GARVOLK_CHART_FILE})
