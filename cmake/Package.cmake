# cmake --build build --target package writes build/vantora_VERSION_ARCH.deb:
# /opt/Vantora.app as cmake --install lays it out, the desktop entry,
# metainfo and icon under /usr/share, and the package's own documents. Its
# Depends line is dpkg-shlibdeps' reading of the program's libraries plus the
# packages the program needs at run time that no library link shows.
set(VANTORA_PACKAGE_DATA_DIR "/usr/share")
set(VANTORA_PACKAGE_DOC_DIR "${VANTORA_PACKAGE_DATA_DIR}/doc/vantora")
# The changelog's date is the release date, not the day of the build.
execute_process(COMMAND date -u -d "${VANTORA_RELEASE_DATE}" "+%a, %d %b %Y 00:00:00 +0000"
                OUTPUT_VARIABLE VANTORA_CHANGELOG_DATE OUTPUT_STRIP_TRAILING_WHITESPACE)
set(package_files "${CMAKE_BINARY_DIR}/package-files")
configure_file("${PROJECT_SOURCE_DIR}/packaging/debian/copyright.in" "${package_files}/copyright" @ONLY)
configure_file("${PROJECT_SOURCE_DIR}/packaging/debian/changelog.in" "${package_files}/changelog" @ONLY)

# Component "debian", installed only into the package: the desktop files go
# to /usr/share (a package never writes /usr/local), and the program must be
# at /opt/Vantora.app for the entry's Exec to hold.
install(CODE "if(NOT CMAKE_INSTALL_PREFIX STREQUAL \"/opt\")
  message(FATAL_ERROR \"The Debian package installs into /opt; configure with -DCMAKE_INSTALL_PREFIX=/opt\")
endif()" COMPONENT debian EXCLUDE_FROM_ALL)
install(CODE "${desktop_settings}set(VANTORA_DESKTOP_DATA_DIR [==[${VANTORA_PACKAGE_DATA_DIR}]==])"
        COMPONENT debian EXCLUDE_FROM_ALL)
install(SCRIPT "${CMAKE_CURRENT_LIST_DIR}/InstallDesktop.cmake" COMPONENT debian EXCLUDE_FROM_ALL)
install(CODE "execute_process(COMMAND gzip -9nf \"${package_files}/changelog\" -c
                              OUTPUT_FILE \"${package_files}/changelog.gz\" COMMAND_ERROR_IS_FATAL ANY)"
        COMPONENT debian EXCLUDE_FROM_ALL)
install(FILES "${package_files}/copyright" "${package_files}/changelog.gz" DESTINATION "${VANTORA_PACKAGE_DOC_DIR}"
        PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ COMPONENT debian EXCLUDE_FROM_ALL)
install(FILES "${PROJECT_SOURCE_DIR}/packaging/debian/lintian-overrides"
        DESTINATION "${VANTORA_PACKAGE_DATA_DIR}/lintian/overrides" RENAME vantora
        PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ COMPONENT debian EXCLUDE_FROM_ALL)

set(CPACK_GENERATOR DEB)
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};${PROJECT_NAME};bundle;/"
                                 "${CMAKE_BINARY_DIR};${PROJECT_NAME};debian;/")
set(CPACK_PACKAGE_NAME vantora)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "${VANTORA_NAME}")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY "${CMAKE_BINARY_DIR}")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_NAME vantora)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VANTORA_NAME} <${VANTORA_SUPPORT_EMAIL}>")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://${VANTORA_WEB_SITE}")
# apt show prints the description's lines as they are: at most 72 columns.
set(description "")
set(line "")
string(REPLACE " " ";" words "${VANTORA_DESCRIPTION}")
foreach(word IN LISTS words)
  string(LENGTH "${line} ${word}" length)
  if(line AND length GREATER 72)
    string(APPEND description "\n${line}")
    set(line "${word}")
  elseif(line)
    string(APPEND line " ${word}")
  else()
    set(line "${word}")
  endif()
endforeach()
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "${VANTORA_GENERIC_NAME}, spoken for blind and low-vision people${description}\n${line}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Run-time packages no library link shows: the speech service with a voice,
# the eSpeak NG library (opened on first use) and data of the program's own
# voice, the OpenAL library (opened on first use too), the accessibility bus
# that screen readers use, the Wayland platform plugin, and libcurl and libzip
# (opened when an update needs them).
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "speech-dispatcher, speech-dispatcher-espeak-ng, libespeak-ng1, espeak-ng-data, libopenal1, at-spi2-core, qt6-wayland, libcurl4, libzip4")
include(CPack)
