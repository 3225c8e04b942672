# Helpers shared by every module's CMakeLists.txt.

find_package(GTest REQUIRED)

set(YC_TEST_BIN_DIR ${CMAKE_BINARY_DIR}/tests)

# Every target defined in FOLDER and below it.
function(yc_targets_below folder out)
  get_property(found DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subfolders DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
  foreach(subfolder IN LISTS subfolders)
    yc_targets_below(${subfolder} more)
    list(APPEND found ${more})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# yc_add_group_target(NAME folder...): a target that builds what the default
# build builds in the given folders (relative to the source root).
function(yc_add_group_target name)
  set(members "")
  foreach(folder IN LISTS ARGN)
    if(NOT EXISTS ${CMAKE_SOURCE_DIR}/${folder}/CMakeLists.txt)
      continue()
    endif()
    yc_targets_below(${CMAKE_SOURCE_DIR}/${folder} targets)
    foreach(target IN LISTS targets)
      get_target_property(type ${target} TYPE)
      get_target_property(excluded ${target} EXCLUDE_FROM_ALL)
      if(NOT excluded AND NOT type STREQUAL "INTERFACE_LIBRARY")
        list(APPEND members ${target})
      endif()
    endforeach()
  endforeach()
  add_custom_target(${name})
  add_dependencies(${name} ${members})
endfunction()

# Xlib's headers define macros (None, Bool, Status, Unsorted, ...) that break
# the Qt and standard headers of any file compiled after them in a batch:
# sources that include them, directly or through the two headers of ours that
# do, are compiled alone. Called at the end of the top-level CMakeLists.txt.
function(yc_compile_xlib_users_alone)
  yc_targets_below(${CMAKE_SOURCE_DIR} targets)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY" OR type STREQUAL "UTILITY")
      continue()
    endif()
    get_target_property(folder ${target} SOURCE_DIR)
    get_target_property(sources ${target} SOURCES)
    foreach(source IN LISTS sources)
      if(NOT source MATCHES "\\.cpp$")
        continue()
      endif()
      cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${folder} OUTPUT_VARIABLE path)
      if(NOT EXISTS ${path})
        continue()
      endif()
      file(STRINGS ${path} xlib REGEX "^#include [<\"](X11/|x11desk/connection\\.h|connection\\.h|windows/window_core\\.h|window_core\\.h)")
      if(xlib)
        set_source_files_properties(${path} TARGET_DIRECTORY ${target} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
      endif()
    endforeach()
  endforeach()
endfunction()

# Sanitizer builds: every program the build makes (test programs, the
# shipped programs, tools) links cmake/sanitizers/program_hooks.cpp, which
# carries the suppressions and options of cmake/sanitizers/, so a program runs
# under them wherever it is started from.
if(YC_SANITIZE OR YC_TSAN)
  set(supp_dir ${CMAKE_CURRENT_LIST_DIR}/sanitizers)
  set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
               ${supp_dir}/lsan.supp ${supp_dir}/tsan.supp)
  file(READ ${supp_dir}/lsan.supp lsan_supp)
  file(READ ${supp_dir}/tsan.supp tsan_supp)
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/sanitizer_hooks/sanitizer_suppressions.inc CONTENT
    "constexpr char kLeakSuppressions[] = R\"yc(${lsan_supp})yc\";\n\
constexpr char kThreadSuppressions[] = R\"yc(${tsan_supp})yc\";\n")
  add_library(yc_sanitizer_hooks OBJECT ${supp_dir}/program_hooks.cpp)
  target_include_directories(yc_sanitizer_hooks PRIVATE ${CMAKE_BINARY_DIR}/sanitizer_hooks)

  # Run once every folder has defined its targets.
  function(yc_link_sanitizer_hooks)
    yc_targets_below(${CMAKE_SOURCE_DIR} targets)
    foreach(target IN LISTS targets)
      get_target_property(type ${target} TYPE)
      get_target_property(build_tool ${target} YC_BUILD_TOOL)
      if(type STREQUAL "EXECUTABLE" AND NOT build_tool)
        target_sources(${target} PRIVATE $<TARGET_OBJECTS:yc_sanitizer_hooks>)
      endif()
    endforeach()
  endfunction()
  cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL yc_link_sanitizer_hooks)
endif()

# yc_build_tool(TARGET): a program that runs during the build (drawing and
# packing skins) is built without sanitizers, so that a report from inside a
# system library cannot stop the build; the tests check what it produced.
function(yc_build_tool target)
  if(YC_SANITIZE OR YC_TSAN)
    set_target_properties(${target} PROPERTIES YC_BUILD_TOOL ON)
    target_compile_options(${target} PRIVATE -fno-sanitize=all)
    target_link_options(${target} PRIVATE -fno-sanitize=all)
  endif()
endfunction()

# yc_add_gtest(NAME SOURCES a.cpp b.cpp LIBS x y [ENV "K=V" ...] [LABELS l] [TIMEOUT s] [SHARED_DISPLAY]
#              [FIXTURES f ...])
# Builds one GoogleTest program and registers each of its cases with CTest.
function(yc_add_gtest name)
  cmake_parse_arguments(T "SHARED_DISPLAY" "TIMEOUT" "SOURCES;LIBS;ENV;LABELS;FIXTURES" ${ARGN})
  # The environment is compiled into the program: the test discovery script
  # would split a list-valued ENVIRONMENT property into separate properties.
  set(env_entries "")
  foreach(entry "YC_DIST_DIR=${YC_DIST_DIR}" "YC_SOURCE_DIR=${CMAKE_SOURCE_DIR}" ${T_ENV})
    string(APPEND env_entries "    R\"yc(${entry})yc\",\n")
  endforeach()
  set(env_source ${CMAKE_CURRENT_BINARY_DIR}/${name}_environment.cpp)
  file(CONFIGURE OUTPUT ${env_source} CONTENT
    "extern const char* const yc_test_environment[] = {\n${env_entries}    nullptr};\n")
  add_executable(${name} ${T_SOURCES} ${env_source})
  target_link_libraries(${name} PRIVATE ${T_LIBS} yc_testsupport GTest::gtest GTest::gmock)
  # The test's own sources are compiled without optimisation: they are half
  # the build, and their time goes to waiting on what they test, which keeps
  # its -O2.
  target_compile_options(${name} PRIVATE $<$<CONFIG:Release>:-O0>)
  # Test programs find the libraries in build/dist, not beside themselves.
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${YC_TEST_BIN_DIR}
                                           BUILD_WITH_INSTALL_RPATH OFF
                                           BUILD_RPATH "${YC_DIST_DIR}")
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  # A sanitizer's build runs several times slower: its tests get longer.
  if(YC_SANITIZE OR YC_TSAN)
    math(EXPR T_TIMEOUT "${T_TIMEOUT} * 3")
  endif()
  # Empty values would shift the property list, so only given ones go in.
  set(test_properties TIMEOUT ${T_TIMEOUT})
  if(T_LABELS)
    list(APPEND test_properties LABELS "${T_LABELS}")
  endif()
  # Cases that need a running server name the fixture that starts it.
  if(T_FIXTURES)
    list(APPEND test_properties FIXTURES_REQUIRED "${T_FIXTURES}")
  endif()
  # Tests that click on the shared X server take turns, so that no click lands
  # in another test's window.
  if(T_SHARED_DISPLAY)
    list(APPEND test_properties RESOURCE_LOCK x_display)
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ${test_properties})
endfunction()
