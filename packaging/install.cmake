# Runs at install time, when the final prefix is known (cmake --install --prefix P
# may differ from the configured one): writes the menu entry with the program's full
# path, and refreshes the desktop's caches when installing for real (no DESTDIR).
set(prefix "${CMAKE_INSTALL_PREFIX}")
set(program "${prefix}/${STOMPEDE_BINDIR}/stompede")
# TryExec is a plain string (a backslash doubled); Exec is a command line: a path with
# anything but the plainest characters goes in double quotes, with " ` $ \ escaped
# inside them, then the string's own escaping on top; % is doubled (field codes).
string(REPLACE "\\" "\\\\" STOMPEDE_TRYEXEC "${program}")
set(exec "${program}")
if(NOT exec MATCHES "^[A-Za-z0-9/._+-]+$")
  string(REGEX REPLACE "([\"`$\\])" "\\\\\\\\\\1" exec "${exec}")
  set(exec "\"${exec}\"")
endif()
string(REPLACE "%" "%%" STOMPEDE_EXEC "${exec}")
configure_file("${STOMPEDE_SOURCE}/packaging/stompede.desktop.in" "${STOMPEDE_BINARY}/stompede.desktop" @ONLY)
file(INSTALL "${STOMPEDE_BINARY}/stompede.desktop" DESTINATION "${prefix}/${STOMPEDE_DATADIR}/applications")
file(REMOVE "${STOMPEDE_BINARY}/stompede.desktop")  # an install as root leaves nothing of root's in the build
if(NOT DEFINED ENV{DESTDIR} OR "$ENV{DESTDIR}" STREQUAL "")
  find_program(update_desktop update-desktop-database)
  if(update_desktop)
    execute_process(COMMAND "${update_desktop}" -q "${prefix}/${STOMPEDE_DATADIR}/applications")
  endif()
  find_program(update_icons gtk-update-icon-cache)
  if(update_icons AND EXISTS "${prefix}/${STOMPEDE_DATADIR}/icons/hicolor/index.theme")
    execute_process(COMMAND "${update_icons}" -q -t "${prefix}/${STOMPEDE_DATADIR}/icons/hicolor")
  endif()
endif()
