# Every header compiled alone, in a unit that includes nothing else, with
# only the usage requirements of the library its folder belongs to: a header
# that leans on an include its neighbours happen to bring, or a core header
# that reaches for widgets, fails here. The libraries' own builds cannot show
# it, since their units include more than one header (and the test trees
# compile them in batches).

# kino_external_deps(library out): the imported libraries (Qt, zlib...) the
# library is built against, its own libraries' included: the header check
# needs their include folders, not the project's libraries built first.
function(kino_external_deps library out)
  get_property(_deps GLOBAL PROPERTY KINO_DEPS_${library})
  set(_external)
  foreach(dep ${_deps})
    get_property(_own GLOBAL PROPERTY KINO_DEPS_${dep} SET)
    if(_own)
      kino_external_deps(${dep} _more)
      list(APPEND _external ${_more})
    else()
      list(APPEND _external ${dep})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES _external)
  set(${out} ${_external} PARENT_SCOPE)
endfunction()

# kino_header_check(library folder...): one object library
# kino_headers_<library> of the headers directly in the folders.
function(kino_header_check library)
  set(_units)
  foreach(dir ${ARGN})
    file(GLOB _headers CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.h)
    foreach(header ${_headers})
      file(RELATIVE_PATH _rel ${CMAKE_SOURCE_DIR}/src ${header})
      string(MAKE_C_IDENTIFIER ${_rel} _id)
      set(_unit ${CMAKE_BINARY_DIR}/header_check/${_id}.cpp)
      file(CONFIGURE OUTPUT ${_unit} CONTENT "#include \"${_rel}\"\n")
      list(APPEND _units ${_unit})
    endforeach()
  endforeach()
  add_library(kino_headers_${library} OBJECT ${_units})
  kino_external_deps(${library} _deps)
  target_include_directories(kino_headers_${library} PRIVATE ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(kino_headers_${library} PRIVATE ${_deps})
  target_compile_options(kino_headers_${library} PRIVATE -Wall -Wextra)
  set_target_properties(kino_headers_${library} PROPERTIES AUTOMOC OFF AUTORCC OFF UNITY_BUILD OFF)
  add_dependencies(kino_header_check kino_headers_${library})
endfunction()

add_custom_target(kino_header_check)
kino_header_check(kinocore src/base)
kino_header_check(kinocoregui src/base/gui)
kino_header_check(kinocontrols src/ui/controls)
kino_header_check(kinoscript src/ext/script)
kino_header_check(kinoui src/ui src/settings src/ext)
