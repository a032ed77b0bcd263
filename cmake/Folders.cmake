# A source folder becomes one static library named after its path
# ("engine/platform" -> engine_platform). A folder lists what it links in its
# own CMakeLists.txt, next to a call to gorv_folder_library().

function(gorv_target_name out folder)
  string(REPLACE "/" "_" name "${folder}")
  set(${out} "${name}" PARENT_SCOPE)
endfunction()

# Adds a folder to the build when it has a CMakeLists.txt of its own.
function(gorv_add_folder folder)
  if(EXISTS "${PROJECT_SOURCE_DIR}/${folder}/CMakeLists.txt")
    add_subdirectory("${folder}")
  endif()
endfunction()

# The standard headers most library sources include. Their parsing was about
# half of the compile time of a typical source, so they are precompiled once,
# for the first library (host), and the other libraries reuse that header:
# every library compiles with the same options. Only system headers go in, so
# the compiler cache serves a second checkout as well.
set(GORV_LIBRARY_PCH
    <algorithm> <array> <atomic> <cstddef> <cstdint> <cstring> <memory> <mutex>
    <string> <string_view> <vector>)

# Builds the library of the calling folder from every .cpp below it, except
# files under a "programs" subfolder (entry points of executables) and under
# a subfolder that is a library of its own.
#   gorv_folder_library(LINKS <targets...> [PRIVATE_LINKS <targets...>])
function(gorv_folder_library)
  cmake_parse_arguments(ARG "" "" "LINKS;PRIVATE_LINKS" ${ARGN})
  file(RELATIVE_PATH folder "${PROJECT_SOURCE_DIR}" "${CMAKE_CURRENT_SOURCE_DIR}")
  gorv_target_name(target "${folder}")
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
  list(FILTER sources EXCLUDE REGEX "/programs/")
  # A subfolder with a CMakeLists.txt of its own is a library of its own
  # (host/gpu beside host).
  file(GLOB_RECURSE nested CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt")
  foreach(nested_list IN LISTS nested)
    get_filename_component(nested_folder "${nested_list}" DIRECTORY)
    list(FILTER sources EXCLUDE REGEX "^${nested_folder}/")
  endforeach()
  add_library(${target} STATIC ${sources})
  target_link_libraries(${target} PUBLIC gorv_options ${ARG_LINKS} PRIVATE ${ARG_PRIVATE_LINKS})
  if(GORV_PCH)
    get_property(owner GLOBAL PROPERTY GORV_LIBRARY_PCH_OWNER)
    if(owner)
      target_precompile_headers(${target} REUSE_FROM ${owner})
    else()
      target_precompile_headers(${target} PRIVATE ${GORV_LIBRARY_PCH})
      set_property(GLOBAL PROPERTY GORV_LIBRARY_PCH_OWNER ${target})
    endif()
  endif()
  set(GORV_FOLDER_TARGET ${target} PARENT_SCOPE)
endfunction()
