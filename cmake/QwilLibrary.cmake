# One static library per folder: every .cpp/.h directly in the folder belongs to it.
# A folder with no sources yet still yields a (header-less) interface target so
# that dependants link.
# DIRS lists further folders whose files belong to the same library.
function(qwil_library name dir)
  cmake_parse_arguments(Q "" "" "DIRS;DEPS" ${ARGN})
  set(_src)
  foreach(_d ${dir} ${Q_DIRS})
    file(GLOB _s CONFIGURE_DEPENDS
         ${CMAKE_SOURCE_DIR}/${_d}/*.cpp ${CMAKE_SOURCE_DIR}/${_d}/*.h ${CMAKE_SOURCE_DIR}/${_d}/*.qrc)
    list(APPEND _src ${_s})
  endforeach()
  set(_cpp ${_src})
  list(FILTER _cpp INCLUDE REGEX "\\.cpp$")
  if(_cpp)
    add_library(${name} STATIC ${_src})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${Q_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${Q_DEPS})
  endif()
endfunction()

# A test program per folder of tests/: every .cpp in it (and in the folders
# DIRS names), with the shared test main; the other arguments are libraries.
function(qwil_test name dir)
  cmake_parse_arguments(Q "" "" "DIRS" ${ARGN})
  set(_src)
  foreach(_d ${dir} ${Q_DIRS})
    file(GLOB _s CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${_d}/*.cpp)
    list(APPEND _src ${_s})
  endforeach()
  if(NOT _src)
    return()
  endif()
  add_executable(${name} ${_src})
  add_dependencies(qwil_tests ${name})
  target_link_libraries(${name} PRIVATE test_support ${Q_UNPARSED_ARGUMENTS})
  qwil_discover_tests(${name} ENVIRONMENT QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8)
endfunction()
