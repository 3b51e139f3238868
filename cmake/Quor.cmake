# Helpers that keep every folder's build file short.
# Where data/ puts the program's read-only data in the build; the tests find it there (QUOR_DATA_DIR).
set(QUOR_DATA_BUILD_DIR ${CMAKE_BINARY_DIR}/share/quor)

# quor_library(<target> [SUBDIRS ...] [DEPS ...] [PRIVATE_DEPS ...]): a static library of every .cpp/.h in the
# calling folder and in the SUBDIRS named (moc on), or an interface library that only passes on the include
# path and DEPS while there are none.
function(quor_library target)
  cmake_parse_arguments(A "" "" "SUBDIRS;DEPS;PRIVATE_DEPS" ${ARGN})
  set(globs ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  foreach(sub ${A_SUBDIRS})
    list(APPEND globs ${CMAKE_CURRENT_SOURCE_DIR}/${sub}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/${sub}/*.h)
  endforeach()
  file(GLOB srcs CONFIGURE_DEPENDS ${globs})
  if(NOT srcs)
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} INTERFACE ${A_DEPS})
    return()
  endif()
  add_library(${target} STATIC ${srcs})
  set_target_properties(${target} PROPERTIES AUTOMOC ON AUTOUIC OFF AUTORCC ON)
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${A_DEPS})
  target_link_libraries(${target} PRIVATE ${A_PRIVATE_DEPS})
endfunction()

# A subsystem folder is added when it has its own CMakeLists.txt; one not written yet is skipped.
function(quor_subsystem dir)
  if(EXISTS ${PROJECT_SOURCE_DIR}/${dir}/CMakeLists.txt)
    add_subdirectory(${PROJECT_SOURCE_DIR}/${dir})
  endif()
endfunction()

# quor_test(<name> [SOURCES ...] DEPS ... LABEL unit|office|gui|x11 [OFFICE] [LEAKS_UNCHECKED] [TIMEOUT s])
# One GoogleTest executable registered as one CTest test, so an office test's cases share one office process.
# SOURCES defaults to every .cpp of the calling folder; TIMEOUT to 600 s. unit and gui tests run on the
# offscreen platform, office and x11 tests on X (x11 ones on a display of their own, tests/own-display).
# OFFICE: an x11 test that starts the office; it also gets the label office, which the sanitizer run leaves out.
# LEAKS_UNCHECKED: the sanitizer run checks no leaks at exit, for a test whose libraries leak from code that
# is unloaded by then (no name to suppress); say which in its build file.
function(quor_test name)
  cmake_parse_arguments(A "OFFICE;LEAKS_UNCHECKED" "LABEL;TIMEOUT" "SOURCES;DEPS" ${ARGN})
  if(NOT A_SOURCES)
    file(GLOB A_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  add_executable(${name} ${A_SOURCES} ${PROJECT_SOURCE_DIR}/tests/support/TestMain.cpp)
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
  target_link_libraries(${name} PRIVATE ${A_DEPS} quor_testsupport GTest::gtest GTest::gmock)
  if(A_LABEL STREQUAL "x11")
    # Tests that type into windows get an X server of their own (keyboard focus is one per display).
    add_test(NAME ${name} COMMAND ${PROJECT_SOURCE_DIR}/tests/own-display $<TARGET_FILE:${name}>)
  else()
    add_test(NAME ${name} COMMAND ${name})
  endif()
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 600)
  endif()
  set(envs "QUOR_DATA_DIR=${QUOR_DATA_BUILD_DIR}" "QUOR_TEST_DATA=${PROJECT_SOURCE_DIR}/tests/data")
  if(A_LABEL STREQUAL "unit" OR A_LABEL STREQUAL "gui")
    list(APPEND envs "QT_QPA_PLATFORM=offscreen")
  else()
    list(APPEND envs "QT_QPA_PLATFORM=xcb" "SAL_USE_VCLPLUGIN=gen")
  endif()
  if(CMAKE_BUILD_TYPE STREQUAL "Sanitize")
    # Instrumented code runs a few times slower. Leaks of libraries we load (never ours) are suppressed by name.
    math(EXPR A_TIMEOUT "${A_TIMEOUT} * 3")
    list(APPEND envs "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1"
         "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/sanitize/lsan.supp:print_suppressions=0")
    if(A_LEAKS_UNCHECKED)
      list(APPEND envs "ASAN_OPTIONS=detect_leaks=0")
    endif()
  endif()
  set(labels ${A_LABEL})
  if(A_OFFICE)
    list(APPEND labels office)
  endif()
  set_tests_properties(${name} PROPERTIES LABELS "${labels}" TIMEOUT ${A_TIMEOUT} ENVIRONMENT "${envs}")
endfunction()

# quor_forbid_links(<target> <library> ...): stops the configure step when target's link closure holds one
# of the libraries (a program that must not carry another program's windows).
function(_quor_link_closure target out)
  set(seen ${${out}})
  get_target_property(libs ${target} LINK_LIBRARIES)
  get_target_property(ilibs ${target} INTERFACE_LINK_LIBRARIES)
  foreach(l ${libs} ${ilibs})
    # A static library's private links come as $<LINK_ONLY:name>.
    string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" l "${l}")
    if(l AND TARGET ${l} AND NOT l IN_LIST seen)
      list(APPEND seen ${l})
      set(${out} ${seen})
      _quor_link_closure(${l} ${out})
      set(seen ${${out}})
    endif()
  endforeach()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

function(quor_forbid_links target)
  set(closure "")
  _quor_link_closure(${target} closure)
  foreach(f ${ARGN})
    if(f IN_LIST closure)
      message(FATAL_ERROR "${target} must not link ${f} (its link closure: ${closure})")
    endif()
  endforeach()
endfunction()
