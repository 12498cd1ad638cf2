# SPDX-FileCopyrightText: 2026 The T3config developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Shared compile settings for every target of the project.

add_library(t3_options INTERFACE)
target_compile_options(t3_options INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast
  -Wcast-align -Woverloaded-virtual -Wnull-dereference -Wformat=2 -Wimplicit-fallthrough)
if(T3_WERROR)
  target_compile_options(t3_options INTERFACE -Werror)
endif()
target_compile_definitions(t3_options INTERFACE _FILE_OFFSET_BITS=64)

if(T3_SANITIZE)
  string(REPLACE "," ";" _t3_sans "${T3_SANITIZE}")
  foreach(_s ${_t3_sans})
    add_compile_options(-fsanitize=${_s})
    add_link_options(-fsanitize=${_s})
  endforeach()
  add_compile_options(-fno-omit-frame-pointer -fno-sanitize-recover=all)
endif()

# t3_library(NAME SOURCES... [LINK libs...])
function(t3_library name)
  cmake_parse_arguments(A "" "" "SOURCES;LINK" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC t3_options Threads::Threads ${A_LINK})
endfunction()

# t3_test(NAME LABEL unit|integration SOURCES... LINK libs...)
# Each test binary is discovered case by case so ctest can run them in parallel.
# Its settings folders are its own (tests/support/TestHome.cpp), as the
# widget tests' are.
function(t3_test name)
  cmake_parse_arguments(A "" "LABEL" "SOURCES;LINK" ${ARGN})
  if(NOT A_LABEL)
    set(A_LABEL unit)
  endif()
  add_executable(${name} ${A_SOURCES} ${PROJECT_SOURCE_DIR}/tests/support/TestHome.cpp)
  target_link_libraries(${name} PRIVATE t3_options GTest::gtest GTest::gmock GTest::gtest_main ${A_LINK})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  gtest_discover_tests(${name}
    PROPERTIES LABELS ${A_LABEL}
    DISCOVERY_TIMEOUT 60
    DISCOVERY_MODE PRE_TEST
    NO_PRETTY_VALUES)
endfunction()

# t3_qt_test(NAME LABEL unit|integration SOURCES... LINK libs...)
# A widget test: an offscreen QApplication of its own (tests/support/QtTestMain.cpp)
# and settings folders of its own in each test process.
function(t3_qt_test name)
  cmake_parse_arguments(A "" "LABEL" "SOURCES;LINK" ${ARGN})
  if(NOT A_LABEL)
    set(A_LABEL unit)
  endif()
  add_executable(${name} ${A_SOURCES} ${PROJECT_SOURCE_DIR}/tests/support/QtTestMain.cpp)
  target_link_libraries(${name} PRIVATE t3_options GTest::gtest GTest::gmock ${A_LINK})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_definitions(${name} PRIVATE T3_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  set_target_properties(${name} PROPERTIES AUTOMOC ON AUTOUIC ON)
  gtest_discover_tests(${name}
    PROPERTIES LABELS ${A_LABEL} ENVIRONMENT QT_QPA_PLATFORM=offscreen
    DISCOVERY_TIMEOUT 60
    DISCOVERY_MODE PRE_TEST
    NO_PRETTY_VALUES)
endfunction()
