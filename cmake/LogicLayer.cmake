# The logic layer uses only the standard library, ICU, nlohmann/json and
# libsodium. Platform libraries belong to the adapters, so a logic library
# that links one, directly or through another library, fails the configure.
set(VANTORA_PLATFORM_LIBRARIES
  Qt6::Core Qt6::Gui Qt6::Widgets Qt6::DBus Qt6::Network Qt6::Test
  PkgConfig::SPEECHD PkgConfig::ESPEAK PkgConfig::OPENAL PkgConfig::FFMPEG PkgConfig::CURL PkgConfig::LIBZIP)

# Adds to the variable named by out_var every library that target links,
# however indirectly.
function(vantora_linked_libraries target out_var)
  set(seen ${${out_var}})
  foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
    get_target_property(links ${target} ${property})
    if(NOT links)
      continue()
    endif()
    foreach(link IN LISTS links)
      # $<LINK_ONLY:x> still links x.
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" link "${link}")
      if(link IN_LIST seen OR link MATCHES "^\\$<")
        continue()
      endif()
      list(APPEND seen ${link})
      if(TARGET ${link})
        vantora_linked_libraries(${link} seen)
      endif()
    endforeach()
  endforeach()
  set(${out_var} ${seen} PARENT_SCOPE)
endfunction()

function(vantora_check_logic_layer)
  foreach(target IN LISTS ARGN)
    set(links "")
    vantora_linked_libraries(${target} links)
    foreach(platform IN LISTS VANTORA_PLATFORM_LIBRARIES)
      if(platform IN_LIST links)
        message(FATAL_ERROR "${target} is part of the logic layer but links ${platform}; "
                            "move that code into an adapter library.")
      endif()
    endforeach()
  endforeach()
endfunction()
