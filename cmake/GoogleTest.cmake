# GoogleTest from the sources that Debian's googletest package ships, built
# with the same compiler as the rest of the tree (host g++ or MinGW-w64).
set(MVT_GTEST_SOURCE_DIR "/usr/src/googletest" CACHE PATH "GoogleTest sources")
if(NOT EXISTS "${MVT_GTEST_SOURCE_DIR}/CMakeLists.txt")
  message(FATAL_ERROR "GoogleTest sources not found at ${MVT_GTEST_SOURCE_DIR}; run scripts/bootstrap")
endif()
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
add_subdirectory("${MVT_GTEST_SOURCE_DIR}" "${CMAKE_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL)

# mvt_add_test(NAME SOURCES ... [LIBS ...] [LABELS ...])
# One test program per area; CTest runs it through Wine in the Windows build.
function(mvt_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES} ${PROJECT_SOURCE_DIR}/tests/TestWatchdog.cpp)
  mvt_target_defaults(${name})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gmock GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
  set_tests_properties(${name} PROPERTIES TIMEOUT 600)
  if(T_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${T_LABELS}")
  endif()
endfunction()

# mvt_add_test_folder(PREFIX [LIBS ...])
# The tests of one folder: every *Test.cpp builds into PREFIX_tests, which
# runs natively and under Wine; every *WinTest.cpp into PREFIX_win_tests,
# which needs Win32 and runs only under Wine.
function(mvt_add_test_folder prefix)
  cmake_parse_arguments(T "" "" "LIBS;WIN_LIBS" ${ARGN})
  file(GLOB _all CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*Test.cpp)
  file(GLOB _win CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*WinTest.cpp)
  file(GLOB _helpers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*TestUtil.cpp)
  if(_win)
    list(REMOVE_ITEM _all ${_win})
  endif()
  if(_all)
    mvt_add_test(${prefix}_tests SOURCES ${_all} ${_helpers} LIBS ${T_LIBS} LABELS core)
  endif()
  if(WIN32 AND _win)
    mvt_add_test(${prefix}_win_tests SOURCES ${_win} ${_helpers} LIBS ${T_LIBS} ${T_WIN_LIBS} LABELS win)
  endif()
endfunction()

# A test program that shows the programs' windows carries their manifest:
# common controls 6 and the DPI declaration, so that the windows draw and
# measure there as a user sees them in the programs.
function(mvt_with_program_manifest target)
  set(_rc ${PROJECT_SOURCE_DIR}/resources/manifest/asInvoker.rc)
  target_sources(${target} PRIVATE ${_rc})
  set_property(SOURCE ${_rc} TARGET_DIRECTORY ${target} APPEND PROPERTY OBJECT_DEPENDS
               ${PROJECT_SOURCE_DIR}/resources/manifest/asInvoker.manifest)
endfunction()
