# `cmake --install` makes one program directory: the executable and bass.dll side by side,
# where the program also keeps settings.dat and finds com1. A desktop entry starts it; an
# autostart entry and a systemd user unit can start it at login, for an installer to turn on.
include(GNUInstallDirs)
set(VARDENKOL_INSTALL_DIRECTORY ${CMAKE_INSTALL_LIBDIR}/vardenkol-audio-control)

install(TARGETS vardenkol-audio-control RUNTIME DESTINATION ${VARDENKOL_INSTALL_DIRECTORY})
install(TARGETS bass LIBRARY DESTINATION ${VARDENKOL_INSTALL_DIRECTORY})
# The installer's check, beside the program whose directory it reads.
install(TARGETS vardenkol-check RUNTIME DESTINATION ${VARDENKOL_INSTALL_DIRECTORY})

# Installs packaging/<template>.in as <name> in <destination>, written at install time so that
# it names the program by the prefix given to `cmake --install`. Each install writes its own
# copy, so installs into different prefixes at once do not mix.
function(vardenkol_install_with_program_path template name destination)
  install(CODE "
    set(PROGRAM_DIRECTORY \"\${CMAKE_INSTALL_PREFIX}/${VARDENKOL_INSTALL_DIRECTORY}\")
    set(PROGRAM \"\${PROGRAM_DIRECTORY}/vardenkol-audio-control\")
    string(RANDOM LENGTH 12 staging)
    set(staging \"${CMAKE_BINARY_DIR}/packaging/\${staging}\")
    configure_file(\"${PROJECT_SOURCE_DIR}/packaging/${template}.in\" \"\${staging}/${name}\"
                   @ONLY)
    file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${destination}\" TYPE FILE
         FILES \"\${staging}/${name}\")
    file(REMOVE_RECURSE \"\${staging}\")")
endfunction()

vardenkol_install_with_program_path(vardenkol-audio-control.desktop
  vardenkol-audio-control.desktop ${CMAKE_INSTALL_DATADIR}/applications)
# Turned on by copying it to ~/.config/autostart/.
vardenkol_install_with_program_path(vardenkol-audio-control-autostart.desktop
  vardenkol-audio-control.desktop ${CMAKE_INSTALL_DATADIR}/vardenkol-audio-control/autostart)
# Where systemd looks for user units under /usr; from another prefix it is enabled by its path.
vardenkol_install_with_program_path(vardenkol-audio-control.service
  vardenkol-audio-control.service lib/systemd/user)

# The interface box simulator, for trying an installation without the box.
install(TARGETS interface-sim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The spoken speaker-check sounds, for checking a site's wiring with the open buttons.
install(FILES ${VARDENKOL_SPEAKER_CHECK_SOUNDS}
        DESTINATION ${CMAKE_INSTALL_DATADIR}/vardenkol-audio-control/speaker-check)
