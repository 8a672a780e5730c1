# `cmake --install` and the Debian package (cpack): the program, its sample files, manual and about
# page, the menu entry, the icon, the AppStream data and a manual page.
#
# An installed program never writes below its prefix: each user's files go to a per-user folder
# (see src/platform/ProgramFolder.h), filled from the installed data folder on the first start.
include(${CMAKE_CURRENT_LIST_DIR}/Layout.cmake)

set(TRAINER_PACKAGE_MAINTAINER "Trade Trainer developers <tradetrainer@users.noreply.github.com>"
    CACHE STRING "The package's maintainer, as \"Name <address>\"")
set(_pkg ${CMAKE_SOURCE_DIR}/packaging)
set(_gen ${CMAKE_BINARY_DIR}/packaging)

# The executable keeps its build name beside the build's program folder; installed, it carries the
# package's name. Stripped like a target when installing with --strip or packaging.
install(PROGRAMS $<TARGET_FILE:trainer> DESTINATION ${CMAKE_INSTALL_BINDIR} RENAME ${TRAINER_INSTALL_NAME})
if(CMAKE_STRIP)
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-unneeded --remove-section=.comment --remove-section=.note
        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${TRAINER_INSTALL_NAME}\")
    endif()")
endif()

# The installed program folder, read-only: what each user's folder is filled from.
install(DIRECTORY ${CMAKE_SOURCE_DIR}/data/Stock DESTINATION ${TRAINER_INSTALL_DATADIR})
install(FILES ${CMAKE_SOURCE_DIR}/data/datalist.txt ${CMAKE_SOURCE_DIR}/data/SOURCES.md
              ${CMAKE_SOURCE_DIR}/data/LICENSE-quotes ${CMAKE_SOURCE_DIR}/docs/about.html
              ${TRAINER_APP_DIR}/help.chm
        DESTINATION ${TRAINER_INSTALL_DATADIR})

# Menu entry, AppStream data and icons, named after the reverse-DNS id.
install(FILES ${_pkg}/tradetrainer.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications
        RENAME ${TRAINER_APP_ID}.desktop)
install(FILES ${_pkg}/tradetrainer.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo
        RENAME ${TRAINER_APP_ID}.metainfo.xml)
install(FILES ${_pkg}/icons/tradetrainer.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size 16 32 48 64 128 256)
  install(FILES ${_pkg}/icons/hicolor/${size}x${size}/tradetrainer.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

# Manual page and changelog, compressed as Debian wants them (gzip -9n: no name, no time stamp).
configure_file(${_pkg}/changelog.in ${_gen}/changelog @ONLY)
find_program(TRAINER_GZIP NAMES gzip REQUIRED)
add_custom_command(OUTPUT ${_gen}/tradetrainer.1.gz ${_gen}/changelog.gz
  COMMAND ${TRAINER_GZIP} -9nc ${_pkg}/tradetrainer.1 > ${_gen}/tradetrainer.1.gz
  COMMAND ${TRAINER_GZIP} -9nc ${_gen}/changelog > ${_gen}/changelog.gz
  DEPENDS ${_pkg}/tradetrainer.1 ${_gen}/changelog
  COMMENT "Compressing the manual page and the changelog")
add_custom_target(packaging_docs ALL DEPENDS ${_gen}/tradetrainer.1.gz ${_gen}/changelog.gz)
install(FILES ${_gen}/tradetrainer.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${_pkg}/copyright ${_gen}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${TRAINER_INSTALL_NAME})

# The Debian package: `cpack` in the build folder (or `cpack -G DEB`).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${TRAINER_INSTALL_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${TRAINER_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "practise trading stocks bar by bar on real price histories")
# The long description; cpack puts the summary above it and indents each line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "A desktop trainer for discretionary stock trading: pick a stock and a random
day in its history, walk forward one bar at a time on a candlestick chart
without seeing what comes next, buy and sell at the close of the bar on screen
against a simulated cash account with real fees, and keep a journal of every
order with its reason and a picture of the chart.

Each user keeps settings, journal and quote files in a folder of their own
under ~/.local/share/tradetrainer. Sample quote files are included.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Libraries the executable links come from dpkg-shlibdeps; the platform plugins Qt loads at run
# time are not linked, so they are named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
# A viewer for the manual (help.chm) and a font with the Chinese glyphs of stock names.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xchm, fonts-wqy-microhei")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
