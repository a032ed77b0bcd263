# gorv_add_test_suites(<target> <name prefix> <labels> [<suite>...])
#
# Registers the GoogleTest program <target> with CTest one test suite at a
# time: CTest test "<prefix>:<Suite>" runs the program with
# --gtest_filter=<Suite>.*. Every test still runs; a program starts once per
# suite instead of once per test case, which under the sanitizers costs more
# than most tests do (about 0.15 s of CPU per start of an AddressSanitizer
# program).
#
# Every suite gets <labels>; the suites named after them get them without
# "threads": single-threaded suites of a threaded test program, which the
# ThreadSanitizer stage (-L threads) need not run again.
#
# The suites are listed when CTest runs (as gtest_discover_tests does in its
# PRE_TEST mode): a script that CTest includes asks the program for its tests
# whenever the program (or this script) is newer than the list it wrote
# last time, so the
# build never runs a test program.
function(gorv_add_test_suites target prefix labels)
  set(plain_labels ${labels})
  list(REMOVE_ITEM plain_labels threads)
  set(script "${CMAKE_CURRENT_BINARY_DIR}/${target}_include.cmake")
  set(list_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake")
  file(GENERATE OUTPUT "${script}" CONTENT
"set(exe [==[$<TARGET_FILE:${target}>]==])
set(list_file [==[${list_file}]==])
set(plain_suites [==[${ARGN}]==])
if(NOT EXISTS \"\${exe}\")
  add_test([==[${prefix}:NOT_BUILT]==] [==[${target}_NOT_BUILT]==])
else()
  if(NOT EXISTS \"\${list_file}\" OR \"\${exe}\" IS_NEWER_THAN \"\${list_file}\"
     OR \"\${CMAKE_CURRENT_LIST_FILE}\" IS_NEWER_THAN \"\${list_file}\")
    execute_process(COMMAND \"\${exe}\" --gtest_list_tests
      OUTPUT_VARIABLE listing RESULT_VARIABLE status TIMEOUT 60)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR \"\${exe} --gtest_list_tests failed: \${status}\")
    endif()
    # Suite lines start in the first column and end with a dot; a typed
    # suite adds a comment after it.
    string(REGEX REPLACE \"  #[^\\n]*\" \"\" listing \"\${listing}\")
    string(REPLACE \"\\n\" \";\" lines \"\${listing}\")
    set(content \"\")
    foreach(line IN LISTS lines)
      if(line MATCHES \"^([^ ].*)\\\\.$\")
        set(suite \"\${CMAKE_MATCH_1}\")
        set(labels [==[${labels}]==])
        list(FIND plain_suites \"\${suite}\" plain)
        if(NOT plain EQUAL -1)
          set(labels [==[${plain_labels}]==])
        endif()
        string(APPEND content
          \"add_test([==[${prefix}:\${suite}]==] [==[\${exe}]==] [==[--gtest_filter=\${suite}.*]==])\\n\"
          \"set_tests_properties([==[${prefix}:\${suite}]==] PROPERTIES\"
          \" WORKING_DIRECTORY [==[${CMAKE_CURRENT_BINARY_DIR}]==]\"
          \" ENVIRONMENT TZ=UTC LABELS [==[\${labels}]==] TIMEOUT 600)\\n\")
      endif()
    endforeach()
    file(WRITE \"\${list_file}\" \"\${content}\")
  endif()
  include(\"\${list_file}\")
endif()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${script}")
endfunction()
