# Runs at install time: writes the desktop entry (pointing at the installed
# program), the metainfo and the icon where desktops look for them.
# A prefix under /opt installs for every user: /usr/local/share. A prefix in
# the home folder installs for its user: $XDG_DATA_HOME, else ~/.local/share.
# Any other prefix (a staging folder) gets PREFIX/share. VANTORA_DESKTOP_DATA_DIR,
# when set at configure time, overrides the choice.
set(prefix "${CMAKE_INSTALL_PREFIX}")
if(prefix MATCHES "[\"`$\\\\%\n]")
  message(FATAL_ERROR "The install prefix must not hold \", `, $, \\, % or a line break: ${prefix}")
endif()
set(home "$ENV{HOME}")
string(FIND "${prefix}/" "${home}/" home_at)
if(VANTORA_DESKTOP_DATA_DIR)
  set(data_dir "${VANTORA_DESKTOP_DATA_DIR}")
elseif(prefix STREQUAL "/opt" OR prefix MATCHES "^/opt/")
  set(data_dir "/usr/local/share")
elseif(home MATCHES "^/." AND home_at EQUAL 0)
  if("$ENV{XDG_DATA_HOME}" MATCHES "^/")
    set(data_dir "$ENV{XDG_DATA_HOME}")
  else()
    set(data_dir "${home}/.local/share")
  endif()
else()
  set(data_dir "${prefix}/share")
endif()

set(VANTORA_DESKTOP_PROGRAM "${prefix}/${VANTORA_BUNDLE_NAME}/${VANTORA_PROGRAM_NAME}")
set(VANTORA_DESKTOP_EXEC "\"${VANTORA_DESKTOP_PROGRAM}\"")
set(generated "${VANTORA_DESKTOP_GENERATED}")
configure_file("${VANTORA_DESKTOP_SOURCE}/vantora.desktop.in" "${generated}/${VANTORA_BUNDLE_ID}.desktop" @ONLY)
configure_file("${VANTORA_DESKTOP_SOURCE}/vantora.metainfo.xml.in" "${generated}/${VANTORA_BUNDLE_ID}.metainfo.xml" @ONLY)

set(readable FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
file(INSTALL "${generated}/${VANTORA_BUNDLE_ID}.desktop" DESTINATION "${data_dir}/applications" ${readable})
file(INSTALL "${generated}/${VANTORA_BUNDLE_ID}.metainfo.xml" DESTINATION "${data_dir}/metainfo" ${readable})
file(INSTALL "${VANTORA_DESKTOP_SOURCE}/vantora.svg" DESTINATION "${data_dir}/icons/hicolor/scalable/apps"
     RENAME "${VANTORA_BUNDLE_ID}.svg" ${readable})
