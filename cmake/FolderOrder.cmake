# Each library links only libraries of its own folder or of folders named
# before it in the folder list, so the list reads from the bottom of the
# program to the top. A library that links one of a later folder, directly or
# through another library, fails the configure.

# The position in folders of the src folder that defines target, or -1.
function(vantora_folder_position target folders out_var)
  set(position -1)
  if(TARGET ${target})
    get_target_property(source_dir ${target} SOURCE_DIR)
    file(RELATIVE_PATH relative "${PROJECT_SOURCE_DIR}/src" "${source_dir}")
    string(REGEX REPLACE "/.*" "" folder "${relative}")
    list(FIND folders "${folder}" position)
  endif()
  set(${out_var} ${position} PARENT_SCOPE)
endfunction()

function(vantora_check_folder_order)
  set(folders ${ARGN})
  foreach(folder IN LISTS folders)
    if(NOT EXISTS "${PROJECT_SOURCE_DIR}/src/${folder}/CMakeLists.txt")
      continue()
    endif()
    get_property(targets DIRECTORY "${PROJECT_SOURCE_DIR}/src/${folder}" PROPERTY BUILDSYSTEM_TARGETS)
    list(FIND folders "${folder}" own)
    foreach(target IN LISTS targets)
      set(links "")
      vantora_linked_libraries(${target} links)
      foreach(link IN LISTS links)
        vantora_folder_position(${link} "${folders}" position)
        if(position GREATER own)
          list(GET folders ${position} later)
          message(FATAL_ERROR "${target} (src/${folder}) links ${link} of src/${later}, a folder that comes "
                              "after its own; a library links only libraries of folders before it.")
        endif()
      endforeach()
    endforeach()
  endforeach()
endfunction()
