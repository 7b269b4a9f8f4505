# cmake --install lays out the self-contained bundle PREFIX/Vantora.app/ (the
# program and its resources; component "bundle") and the desktop's entry,
# AppStream metainfo and icon (component "desktop"). The default prefix is
# /opt, the folder a copy for every user counts as installed in; a copy for
# one user goes to --prefix ~/Applications.
# A build folder made before this rule still holds CMake's own default.
if(CMAKE_INSTALL_PREFIX_INITIALIZED_TO_DEFAULT
   OR (NOT DEFINED CACHE{VANTORA_INSTALL_PREFIX_CHOSEN} AND CMAKE_INSTALL_PREFIX STREQUAL "/usr/local"))
  set(CMAKE_INSTALL_PREFIX "/opt" CACHE PATH "Where Vantora.app is installed" FORCE)
endif()
set(VANTORA_INSTALL_PREFIX_CHOSEN ON CACHE INTERNAL "")
set(VANTORA_NAME "${PROJECT_NAME}")
set(VANTORA_BUNDLE_NAME "${PROJECT_NAME}.app")
set(VANTORA_PROGRAM_NAME "vantora")
set(VANTORA_RELEASE_DATE "2026-12-14")
# Empty: chosen at install time from the prefix (see InstallDesktop.cmake).
set(VANTORA_DESKTOP_DATA_DIR "" CACHE PATH "The data folder (with applications/, metainfo/, icons/) that receives the desktop files")

# The words the desktop shows, said once for the entry and the metainfo.
set(VANTORA_GENERIC_NAME "Audio Guide to the US States")
set(VANTORA_SUMMARY "Hear the US states, their facts and a quiz, with the screen off")
set(VANTORA_DESCRIPTION "Vantora is an audio guide to the fifty US states, the District of Columbia and the five inhabited territories, made for blind and low-vision people. Every screen is a list that narrows as you type, and everything shown is also spoken, through the system's speech service or the running screen reader. A quiz, a comparison tool and signed updates complete it.")

# An installed copy that is replaced is replaced whole: a listing signed for
# other files would only make the new one fail its check.
install(CODE "file(REMOVE_RECURSE \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${VANTORA_BUNDLE_NAME}\")" COMPONENT bundle)
install(TARGETS vantora RUNTIME DESTINATION "${VANTORA_BUNDLE_NAME}" COMPONENT bundle)
# The sound decoders, opened beside the program when the first sound is
# decoded: the light one for the program's own sounds, FFmpeg for custom ones.
install(TARGETS vt_sound_aac_plugin vt_sound_ffmpeg_plugin LIBRARY DESTINATION "${VANTORA_BUNDLE_NAME}"
        COMPONENT bundle)
# The window module, opened beside the program when the window starts.
install(TARGETS vt_window_module LIBRARY DESTINATION "${VANTORA_BUNDLE_NAME}" COMPONENT bundle)
install(DIRECTORY "${VANTORA_RESOURCE_SOURCE_DIR}/" DESTINATION "${VANTORA_BUNDLE_NAME}" COMPONENT bundle)

set(desktop_settings "")
foreach(name IN ITEMS VANTORA_NAME VANTORA_BUNDLE_ID VANTORA_BUNDLE_NAME VANTORA_PROGRAM_NAME VANTORA_GENERIC_NAME
                      VANTORA_SUMMARY VANTORA_DESCRIPTION VANTORA_SUPPORT_EMAIL VANTORA_RELEASE_DATE
                      VANTORA_DESKTOP_DATA_DIR PROJECT_VERSION)
  string(APPEND desktop_settings "set(${name} [==[${${name}}]==])\n")
endforeach()
string(APPEND desktop_settings "set(VANTORA_DESKTOP_SOURCE [==[${PROJECT_SOURCE_DIR}/desktop]==])\n")
string(APPEND desktop_settings "set(VANTORA_DESKTOP_GENERATED [==[${CMAKE_BINARY_DIR}/desktop-files]==])\n")
install(CODE "${desktop_settings}" COMPONENT desktop)
install(SCRIPT "${CMAKE_CURRENT_LIST_DIR}/InstallDesktop.cmake" COMPONENT desktop)
