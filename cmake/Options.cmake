# Project-wide compiler settings, sanitizers and build switches.

set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)

if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
  set(CMAKE_BUILD_TYPE RelWithDebInfo CACHE STRING "Build type" FORCE)
endif()

option(GORV_BUILD_TESTS "Build the GoogleTest suites" ON)
option(GORV_BUILD_BENCH "Build the Google Benchmark programs" OFF)
option(GORV_WERROR "Treat compiler warnings as errors" OFF)
option(GORV_PCH "Precompile the standard and GoogleTest headers most sources include" ON)
option(GORV_GAME_HEAP_MALLOC
       "Route the game heap and region allocators to malloc so AddressSanitizer sees every block" OFF)
option(GORV_LLD "Link with LLVM's lld when it is installed" ON)
set(GORV_SANITIZE "" CACHE STRING "Sanitizers: empty, 'address' (ASan + UBSan) or 'thread' (TSan)")
set_property(CACHE GORV_SANITIZE PROPERTY STRINGS "" address thread)

# ccache caches the objects compiled with a precompiled header only when it
# may ignore the macros a header defines and __TIME__ / __DATE__, which no
# source of the project uses.
find_program(GORV_CCACHE ccache)
if(GORV_CCACHE)
  set(_launcher "${GORV_CCACHE}")
  if(GORV_PCH)
    set(_launcher env CCACHE_SLOPPINESS=pch_defines,time_macros "${GORV_CCACHE}")
  endif()
  set(CMAKE_C_COMPILER_LAUNCHER ${_launcher})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${_launcher})
endif()

set(CMAKE_ARCHIVE_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/lib")
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/lib")
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/bin")

find_package(Threads REQUIRED)

# Flags shared by every target of the project (not by third-party code).
add_library(gorv_options INTERFACE)
target_compile_options(gorv_options INTERFACE -Wall -Wextra)
target_include_directories(gorv_options INTERFACE "${PROJECT_SOURCE_DIR}")
target_link_libraries(gorv_options INTERFACE Threads::Threads)
# g++ 12 at -O2 and above reports false -Wrestrict errors inside libstdc++
# for plain string concatenation ("x" + std::string); the check is off there.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  target_compile_options(gorv_options INTERFACE -Wno-restrict)
endif()
if(GORV_WERROR)
  target_compile_options(gorv_options INTERFACE -Werror)
endif()
# lld links the large sanitized test programs about five times faster than
# the default linker (1.3 s against 6.2 s for the rules' tests), which is most
# of what a build from a filled compiler cache still costs.
if(GORV_LLD)
  find_program(GORV_LD_LLD ld.lld)
  if(GORV_LD_LLD)
    target_link_options(gorv_options INTERFACE -fuse-ld=lld)
  endif()
endif()
if(GORV_GAME_HEAP_MALLOC)
  target_compile_definitions(gorv_options INTERFACE GORV_GAME_HEAP_MALLOC=1)
endif()

if(GORV_SANITIZE STREQUAL "address")
  set(_san -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_compile_options(gorv_options INTERFACE ${_san})
  target_link_options(gorv_options INTERFACE ${_san})
elseif(GORV_SANITIZE STREQUAL "thread")
  set(_san -fsanitize=thread -fno-omit-frame-pointer)
  target_compile_options(gorv_options INTERFACE ${_san})
  target_link_options(gorv_options INTERFACE ${_san})
elseif(NOT GORV_SANITIZE STREQUAL "")
  message(FATAL_ERROR "GORV_SANITIZE must be empty, 'address' or 'thread'")
endif()
