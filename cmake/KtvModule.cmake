# Helpers shared by every folder of the project.

# ktv_module(<target> [QT] [SOURCES_GLOB <dir>] DEPS <libs...>)
# One static library per folder of src/, made of every .cpp/.h file in it.  QT adds the Qt
# Widgets stack, automoc and a precompiled header of the Qt headers.
function(ktv_module name)
  cmake_parse_arguments(M "QT" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  list(FILTER srcs EXCLUDE REGEX "/main\\.cpp$")
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${M_DEPS})
  if(M_QT)
    ktv_use_qt(${name})
  endif()
endfunction()

# One precompiled Qt header for the whole build: every Qt target reuses it, so it is compiled
# once and stored once (a debug build of it takes some 360 MB of disk).
function(ktv_qt_pch_target)
  if(NOT TARGET ktv_qt_pch)
    add_library(ktv_qt_pch OBJECT ${PROJECT_SOURCE_DIR}/cmake/qt_pch.cpp)
    target_link_libraries(ktv_qt_pch PUBLIC Qt6::Core Qt6::Gui Qt6::Widgets)
    target_precompile_headers(ktv_qt_pch PRIVATE ${PROJECT_SOURCE_DIR}/cmake/qt_pch.h)
  endif()
endfunction()

# Qt Widgets with automoc and the shared precompiled Qt header (NO_PCH, or KTV_PCH off: without
# it; every file includes what it uses, so both build).
function(ktv_use_qt target)
  cmake_parse_arguments(Q "NO_PCH" "" "" ${ARGN})
  set_target_properties(${target} PROPERTIES AUTOMOC ON AUTORCC ON)
  target_link_libraries(${target} PUBLIC Qt6::Core Qt6::Gui Qt6::Widgets)
  if(KTV_PCH AND NOT Q_NO_PCH)
    ktv_qt_pch_target()
    target_precompile_headers(${target} REUSE_FROM ktv_qt_pch)
  endif()
endfunction()

# The moc file of a test or benchmark program is empty unless one of its sources declares a
# Q_OBJECT class: loading the precompiled header would be all of its compile.
function(ktv_moc_file_without_pch target)
  set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/mocs_compilation.cpp
    TARGET_DIRECTORY ${target} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
endfunction()

# ktv_test(<name> LABEL <label> [QT] [DBUS] [SCREEN <json>] SOURCES <files...> LIBS <libs...>)
# One GoogleTest executable registered as one CTest test carrying the issue's label.  Every test
# runs with the offscreen Qt platform and a private XDG_CONFIG_HOME set by the test itself; DBUS
# runs it on a session bus of its own (dbus-run-session); SCREEN gives the offscreen platform the
# screens of a configuration file (size and resolution) in place of its small default screen.
function(ktv_test name)
  cmake_parse_arguments(T "QT;DBUS" "SCREEN" "LABEL;SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock
                        Threads::Threads)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  target_compile_definitions(${name} PRIVATE
    KTV_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    KTV_FIXTURES_DIR="${PROJECT_SOURCE_DIR}/fixtures"
    KTV_BIN_DIR="${CMAKE_RUNTIME_OUTPUT_DIRECTORY}")
  if(T_QT)
    ktv_use_qt(${name})
    target_link_libraries(${name} PRIVATE Qt6::Test)
    ktv_moc_file_without_pch(${name})
  endif()
  if(T_DBUS)
    find_program(KTV_DBUS_RUN_SESSION dbus-run-session REQUIRED)
    add_test(NAME ${name} COMMAND ${KTV_DBUS_RUN_SESSION} -- $<TARGET_FILE:${name}>)
  else()
    add_test(NAME ${name} COMMAND ${name})
  endif()
  # Each test program has a runtime folder of its own: tests run in parallel, and a station started
  # by one must not find another's instance lock or files there.
  set(runtime ${CMAKE_BINARY_DIR}/test-runtime/${name})
  file(MAKE_DIRECTORY ${runtime})
  file(CHMOD ${runtime} DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
  set(platform offscreen)
  if(T_SCREEN)
    set(platform "offscreen:configfile=${CMAKE_CURRENT_SOURCE_DIR}/${T_SCREEN}")
  endif()
  set_tests_properties(${name} PROPERTIES LABELS "${T_LABEL}"
    ENVIRONMENT "QT_QPA_PLATFORM=${platform};KTV_TEST=1;XDG_RUNTIME_DIR=${runtime}")
endfunction()

# ktv_bench(<name> SOURCES <files...> LIBS <libs...>)
function(ktv_bench name)
  cmake_parse_arguments(B "QT" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark benchmark::benchmark_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  if(B_QT)
    ktv_use_qt(${name})
    ktv_moc_file_without_pch(${name})
  endif()
endfunction()

# Adds every listed sub-folder; a listed folder without a CMakeLists.txt is a configure error, so
# a misspelt or missing folder is never skipped.
macro(ktv_add_subdirectories)
  foreach(dir ${ARGN})
    if(NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
      message(FATAL_ERROR "${CMAKE_CURRENT_SOURCE_DIR}/${dir} is listed but has no CMakeLists.txt")
    endif()
    add_subdirectory(${dir})
  endforeach()
endmacro()
