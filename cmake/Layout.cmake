# Where an installed trainer keeps its files, shared by the install rules and the program, which
# finds its installed sample files relative to its own executable.
include(GNUInstallDirs)

# The package, the executable and the folders under share/ all carry this name.
set(TRAINER_INSTALL_NAME tradetrainer)
# Sample quote files, the code list, the manual and the about page.
set(TRAINER_INSTALL_DATADIR ${CMAKE_INSTALL_DATADIR}/${TRAINER_INSTALL_NAME})
# The reverse-DNS id of the menu entry, the icon and the AppStream file.
set(TRAINER_APP_ID io.github.tradetrainer.TradeTrainer)

# The data folder as seen from the folder of the installed executable ("../share/tradetrainer").
file(RELATIVE_PATH TRAINER_DATA_FROM_BIN ${CMAKE_INSTALL_FULL_BINDIR}
     ${CMAKE_INSTALL_FULL_DATADIR}/${TRAINER_INSTALL_NAME})
