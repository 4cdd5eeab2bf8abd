# The tests of a test program, as CTest runs them: one process per test suite
# ("Suite.*"), so that a case pays for starting Qt (and, in the sanitizer
# build, the sanitizers) once per suite rather than once per case. The suites
# named in QWIL_LONG_SUITES run each case in a process of its own, so that
# their long cases run side by side and start first.
#
# The list is read from the program when CTest starts, as GoogleTest's own
# discovery does, and read again only when the program (or this way of
# grouping) is newer than it.
#
# qwil_discover_tests(target [TEST_SUFFIX suffix] [EXTRA_ARGS args...]
#                     [ENVIRONMENT VAR=value...])
set(QWIL_TEST_GROUPS_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/QwilTestGroupsAdd.cmake)

function(qwil_discover_tests target)
  cmake_parse_arguments(Q "" "TEST_SUFFIX" "EXTRA_ARGS;ENVIRONMENT" ${ARGN})
  set(_base "${CMAKE_CURRENT_BINARY_DIR}/${target}${Q_TEST_SUFFIX}")
  set(_include "${_base}_groups_include.cmake")
  set(_tests "${_base}_groups.cmake")
  string(REPLACE ";" "|" _long "${QWIL_LONG_SUITES}")
  string(REPLACE ";" "|" _args "${Q_EXTRA_ARGS}")
  string(REPLACE ";" "|" _env "${Q_ENVIRONMENT}")
  file(GENERATE OUTPUT "${_include}" CONTENT
"set(_exe [==[$<TARGET_FILE:${target}>]==])
set(_tests [==[${_tests}]==])
if(EXISTS \"\${_exe}\")
  if(NOT EXISTS \"\${_tests}\" OR \"\${_exe}\" IS_NEWER_THAN \"\${_tests}\"
     OR [==[${QWIL_TEST_GROUPS_SCRIPT}]==] IS_NEWER_THAN \"\${_tests}\")
    set(QWIL_EXE \"\${_exe}\")
    set(QWIL_OUT \"\${_tests}\")
    set(QWIL_SUFFIX [==[${Q_TEST_SUFFIX}]==])
    set(QWIL_ARGS [==[${_args}]==])
    set(QWIL_ENV [==[${_env}]==])
    set(QWIL_LONG [==[${_long}]==])
    include([==[${QWIL_TEST_GROUPS_SCRIPT}]==])
  endif()
  include(\"\${_tests}\")
else()
  add_test([==[${target}${Q_TEST_SUFFIX}_NOT_BUILT]==] [==[${target}${Q_TEST_SUFFIX}_NOT_BUILT]==])
endif()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${_include}")
endfunction()
