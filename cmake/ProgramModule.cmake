# The program and the window module beside it share one copy of every library
# the program links: the program holds all of their objects and exports them,
# and the module, opened with dlopen, resolves against the program. The module
# holds only the objects of the libraries the program does not link, so the
# command-line modes never load the window's or the audio output's libraries.

# The vt_ static libraries target links, directly or through another.
function(vantora_static_closure out_var)
  set(links "")
  foreach(root IN LISTS ARGN)
    list(APPEND links ${root})
    if(TARGET ${root})
      vantora_linked_libraries(${root} links)
    endif()
  endforeach()
  set(found "")
  foreach(link IN LISTS links)
    if(TARGET ${link} AND link MATCHES "^vt_")
      get_target_property(type ${link} TYPE)
      if(type STREQUAL "STATIC_LIBRARY")
        list(APPEND found ${link})
      endif()
    endif()
  endforeach()
  list(REMOVE_DUPLICATES found)
  set(${out_var} ${found} PARENT_SCOPE)
endfunction()

# Links into program every object of the vt_ libraries it links (those in
# EXCEPT aside: a program that compiles its own units in their place), so that
# a module can find them all in it.
function(vantora_program_holds_all program)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "EXCEPT")
  get_target_property(roots ${program} LINK_LIBRARIES)
  vantora_static_closure(libraries ${roots})
  set(archives "")
  foreach(library IN LISTS libraries)
    if(NOT library IN_LIST arg_EXCEPT)
      list(APPEND archives "$<TARGET_FILE:${library}>")
    endif()
  endforeach()
  list(JOIN archives " " archive_words)
  target_link_options(${program} PRIVATE "SHELL:-Wl,--whole-archive ${archive_words} -Wl,--no-whole-archive")
  set_target_properties(${program} PROPERTIES ENABLE_EXPORTS ON)
endfunction()

# Builds module from the objects of roots and of the vt_ libraries they link
# that program does not, with those libraries' other links.
function(vantora_module_beside module program)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "ROOTS")
  get_target_property(program_roots ${program} LINK_LIBRARIES)
  vantora_static_closure(in_program ${program_roots})
  vantora_static_closure(wanted ${arg_ROOTS})
  foreach(library IN LISTS wanted)
    if(library IN_LIST in_program)
      continue()
    endif()
    set_target_properties(${library} PROPERTIES POSITION_INDEPENDENT_CODE ON)
    target_sources(${module} PRIVATE $<TARGET_OBJECTS:${library}>)
    add_dependencies(${module} ${library})
    get_target_property(links ${library} LINK_LIBRARIES)
    foreach(link IN LISTS links)
      if(NOT link MATCHES "^vt_")
        target_link_libraries(${module} PRIVATE ${link})
      endif()
    endforeach()
  endforeach()
endfunction()
