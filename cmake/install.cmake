# `cmake --install` makes one program directory: the executable and bass.dll side by side,
# where the program also keeps settings.dat and finds com1. A desktop entry starts it.
include(GNUInstallDirs)
set(VARDENKOL_INSTALL_DIRECTORY ${CMAKE_INSTALL_LIBDIR}/vardenkol-audio-control)

install(TARGETS vardenkol-audio-control RUNTIME DESTINATION ${VARDENKOL_INSTALL_DIRECTORY})
install(TARGETS bass LIBRARY DESTINATION ${VARDENKOL_INSTALL_DIRECTORY})

# Written at install time, so that the entry names the prefix given to `cmake --install`.
set(VARDENKOL_DESKTOP_ENTRY ${CMAKE_BINARY_DIR}/packaging/vardenkol-audio-control.desktop)
install(CODE "
  set(PROGRAM_DIRECTORY \"\${CMAKE_INSTALL_PREFIX}/${VARDENKOL_INSTALL_DIRECTORY}\")
  set(PROGRAM \"\${PROGRAM_DIRECTORY}/vardenkol-audio-control\")
  configure_file(\"${CMAKE_CURRENT_LIST_DIR}/../packaging/vardenkol-audio-control.desktop.in\"
                 \"${VARDENKOL_DESKTOP_ENTRY}\" @ONLY)")
install(FILES ${VARDENKOL_DESKTOP_ENTRY} DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

# The interface box simulator, for trying an installation without the box.
install(TARGETS interface-sim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The spoken speaker-check sounds, for checking a site's wiring with the open buttons.
install(FILES ${VARDENKOL_SPEAKER_CHECK_SOUNDS}
        DESTINATION ${CMAKE_INSTALL_DATADIR}/vardenkol-audio-control/speaker-check)
