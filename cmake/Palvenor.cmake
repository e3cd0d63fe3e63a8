# Shared build rules of the project.

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  set(CMAKE_C_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
endif()

add_compile_options(-Wall -Wextra)
# Floating-point results must be exactly reproducible: never fast-math, and
# no fused multiply-add contraction.
add_compile_options(-fno-fast-math -ffp-contract=off)

if(PALVENOR_FUZZ)
  # Coverage for the fuzzing engine in every library; the engine itself is
  # linked into the fuzz programs only (fuzz/CMakeLists.txt).
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
elseif(PALVENOR_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
  # The programs of this build are linked at a fixed address (not
  # position-independent): the address sanitizer describes every global and
  # string literal for its checks, and a position-independent test program
  # carried some two million relocations (a 47 MB table) that the loader
  # applied at every start: a start with no case took 0.48 s, 0.35 s without
  # them, and the tests start some four hundred processes. Shared libraries stay
  # position-independent; the release build is not affected.
  add_link_options($<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:-no-pie>)
endif()

# A faster linker when one is installed (scripts/setup-deps.sh installs lld):
# lld, else mold, else the compiler's default. The sanitizer build links some
# sixty programs with full debug information; lld links the program in 3.5
# CPU-seconds where the default linker takes 9 (mold: 5.5).
include(CheckLinkerFlag)
foreach(linker lld mold)
  check_linker_flag(CXX -fuse-ld=${linker} PV_HAVE_LINKER_${linker})
  if(PV_HAVE_LINKER_${linker})
    add_link_options(-fuse-ld=${linker})
    break()
  endif()
endforeach()

# The Python interpreter that tests start the stand-in, the feed simulator
# and the fixture tools with, resolved once here to the program itself: a
# version manager's `python3` on PATH can be a chain of shell scripts that
# costs 1.6 CPU-seconds and seconds of wall time at every start under load,
# and the tests start some 250 servers. PV_PYTHON="..." is given to the
# sources that start it (pv_python_definition).
execute_process(COMMAND python3 -c "import sys; print(sys.executable)"
                OUTPUT_VARIABLE PV_PYTHON OUTPUT_STRIP_TRAILING_WHITESPACE
                ERROR_QUIET RESULT_VARIABLE pv_python_status)
if(NOT pv_python_status EQUAL 0 OR NOT PV_PYTHON)
  set(PV_PYTHON python3)
endif()
function(pv_python_definition target)
  target_compile_definitions(${target} PRIVATE PV_PYTHON="${PV_PYTHON}")
endfunction()

# The leak checker's suppressions, compiled once and linked into every test
# program and the program (cmake/LeakSuppressions.cpp).
add_library(pv_leak_suppressions OBJECT ${PROJECT_SOURCE_DIR}/cmake/LeakSuppressions.cpp)
# A home of its own for each test process (tests/support/ScratchHome.cpp),
# linked into every test program: nothing a test runs writes into the user's
# home, settings or documents.
add_library(pv_test_scratch OBJECT EXCLUDE_FROM_ALL ${PROJECT_SOURCE_DIR}/tests/support/ScratchHome.cpp)
target_include_directories(pv_test_scratch PRIVATE ${PROJECT_SOURCE_DIR})

find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)

if(PALVENOR_GUI)
  find_package(wxWidgets 3.2 COMPONENTS core base adv aui html xrc richtext propgrid QUIET)
  if(NOT wxWidgets_FOUND)
    message(WARNING "wxWidgets 3.2 not found: building the cores only")
    set(PALVENOR_GUI OFF)
  endif()
endif()

# pv_require_below(NAME DEPS...)
# The folders are added in dependency order (top-level CMakeLists.txt), so a
# library of ours may link only libraries that already exist: one that names a
# library above it (a cycle in the making) stops the configuration.
function(pv_require_below name)
  foreach(dep IN LISTS ARGN)
    if(dep MATCHES "^pv_" AND NOT TARGET ${dep})
      message(FATAL_ERROR "${name} links ${dep}, which is not below it in the layers "
                          "(cmake/layers.txt): move the code, or pass what it needs in")
    endif()
  endforeach()
endfunction()

# pv_core(NAME [SHARED] SOURCES ... [DEPS ...] [PKG ...])
# A static core library of a subsystem. Core libraries never link wxWidgets
# and link only core libraries below them. SHARED makes a shared library
# instead: for a layer whose state must exist once per process even when the
# program loads libraries of ours that use it (the message layer).
function(pv_core name)
  cmake_parse_arguments(A "SHARED" "" "SOURCES;DEPS;PKG" ${ARGN})
  pv_require_below(${name} ${A_DEPS})
  # A folder whose code has not arrived yet still gives a target to link.
  if(A_SOURCES)
    set(scope PUBLIC)
    if(A_SHARED)
      add_library(${name} SHARED ${A_SOURCES})
    else()
      add_library(${name} STATIC ${A_SOURCES})
    endif()
  else()
    set(scope INTERFACE)
    add_library(${name} INTERFACE)
  endif()
  target_include_directories(${name} ${scope} ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} ${scope} ${A_DEPS} Threads::Threads)
  foreach(p IN LISTS A_PKG)
    string(MAKE_C_IDENTIFIER "${p}" id)
    pkg_check_modules(PKG_${id} REQUIRED IMPORTED_TARGET ${p})
    target_link_libraries(${name} ${scope} PkgConfig::PKG_${id})
  endforeach()
endfunction()

# pv_test_definitions(TARGET PRIVATE|PUBLIC)
# The source and build folders, as test code finds its fixtures.
function(pv_test_definitions target scope)
  target_compile_definitions(${target} ${scope}
    PV_SOURCE_DIR="${PROJECT_SOURCE_DIR}" PV_BINARY_DIR="${PROJECT_BINARY_DIR}")
endfunction()

# pv_test(NAME LABEL unit|gui|peer SOURCES ... [DEPS ...] [TIMEOUT s] [SHARDS n] [SERIAL])
# A GoogleTest program. A `unit` program becomes a few CTest tests "NAME.KofN",
# each running its share of the cases in one process. Each test suite of a
# `gui` or `peer` program becomes one CTest test "NAME/Suite" with the label,
# which runs the suite's cases in one process (cmake/SuiteTests.cmake lists
# them when CTest starts): a process start under the sanitizers, the toolkit's
# start and a stand-in cost more than most cases themselves. TIMEOUT is per
# case. A `gui` test runs on a virtual display of its own
# (tests/support/display.sh: one of the pool `scripts/test.sh` gives out
# through CTest's resource allocation, or one started for it), so window
# tests run side by side without taking each other's keyboard focus; a window
# suite whose name ends in "Peer" talks to a stand-in and is labelled `peer`
# as well. SERIAL is still accepted and changes nothing: it once ran a
# program's tests alone on the shared display.
function(pv_test name)
  cmake_parse_arguments(A "SERIAL" "LABEL;TIMEOUT;SHARDS" "SOURCES;DEPS" ${ARGN})
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 120)
  endif()
  if(NOT A_SHARDS)
    set(A_SHARDS ${PV_UNIT_SHARDS})
  endif()
  add_executable(${name} ${A_SOURCES})
  if(PALVENOR_UNITY)
    # Test sources are compiled in batches too: each one parses the toolkit's,
    # GoogleTest's and the standard library's headers, which cost far more than
    # the cases themselves. File-local names must differ within a program.
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${PALVENOR_UNITY_TEST_BATCH})
  endif()
  target_link_libraries(${name} PRIVATE pv_leak_suppressions pv_test_scratch ${A_DEPS} GTest::gtest GTest::gtest_main
                                         GTest::gmock)
  pv_test_definitions(${name} PRIVATE)
  set(emulator "")
  set(resources "")
  if(A_LABEL STREQUAL "gui")
    set(emulator ${PROJECT_SOURCE_DIR}/tests/support/display.sh run)
    set(resources displays:1)
  endif()
  if(A_LABEL STREQUAL "unit")
    # A unit program runs in a few shards, each one process for its share of
    # the cases: started once per case, the sanitizers' start-up and the
    # program's loading took ten times the cases' own time. The output of a
    # failing shard names the failing case (`PROGRAM --gtest_filter=CASE`
    # runs it alone).
    foreach(shard RANGE 1 ${A_SHARDS})
      math(EXPR index "${shard} - 1")
      add_test(NAME ${name}.${shard}of${A_SHARDS} COMMAND ${name})
      set_tests_properties(${name}.${shard}of${A_SHARDS} PROPERTIES
        LABELS unit TIMEOUT ${A_TIMEOUT}
        ENVIRONMENT "PV_SOURCE_DIR=${PROJECT_SOURCE_DIR};GTEST_TOTAL_SHARDS=${A_SHARDS};GTEST_SHARD_INDEX=${index}")
    endforeach()
    return()
  endif()
  set(exe ${CMAKE_CURRENT_BINARY_DIR}/${name})
  set(suites ${CMAKE_CURRENT_BINARY_DIR}/${name}_suites.cmake)
  set(lister ${CMAKE_CURRENT_BINARY_DIR}/${name}_list.cmake)
  set(include ${CMAKE_CURRENT_BINARY_DIR}/${name}_include.cmake)
  # Written when the build is generated: the suites run in shards are a
  # property of the target (pv_suite_shards), set after it is made.
  file(GENERATE OUTPUT ${lister} CONTENT
"set(PV_EXE [==[${exe}]==])
set(PV_EMULATOR [==[${emulator}]==])
set(PV_WORKDIR [==[${CMAKE_CURRENT_BINARY_DIR}]==])
set(PV_PROGRAM [==[${name}]==])
set(PV_LABEL [==[${A_LABEL}]==])
set(PV_TIMEOUT ${A_TIMEOUT})
set(PV_ENV [==[PV_SOURCE_DIR=${PROJECT_SOURCE_DIR}]==])
set(PV_RESOURCES [==[${resources}]==])
set(PV_SUITE_SHARDS [==[$<TARGET_PROPERTY:${name},PV_SUITE_SHARDS>]==])
set(PV_SUITE_COSTS [==[$<TARGET_PROPERTY:${name},PV_SUITE_COSTS>]==])
set(PV_CMAKE [==[${CMAKE_COMMAND}]==])
set(PV_OUT [==[${suites}]==])
include([==[${PROJECT_SOURCE_DIR}/cmake/SuiteTests.cmake]==])
")
  # The suites are listed right after the program is linked, beside the
  # rest of the build, so that CTest finds them ready: listed when CTest
  # starts, one program after another, they held every test back for ten
  # to twenty seconds. CTest still lists a program whose list is older than
  # the program or the rules.
  add_custom_command(TARGET ${name} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -P ${lister} VERBATIM)
  file(GENERATE OUTPUT ${include} CONTENT
"if(EXISTS [==[${exe}]==])
  if(NOT EXISTS [==[${suites}]==] OR NOT [==[${suites}]==] IS_NEWER_THAN [==[${exe}]==]
     OR NOT [==[${suites}]==] IS_NEWER_THAN [==[${lister}]==]
     OR NOT [==[${suites}]==] IS_NEWER_THAN [==[${PROJECT_SOURCE_DIR}/cmake/SuiteTests.cmake]==])
    include([==[${lister}]==])
  endif()
  include([==[${suites}]==])
else()
  add_test(${name}_NOT_BUILT ${name}_NOT_BUILT)
endif()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include})
endfunction()
# pv_suite_shards(TARGET Suite=N ...)
# Test suites of a `gui` or `peer` program that run as N CTest tests
# "TARGET/Suite.KofN" instead of one, each running every N-th case in a process
# of its own (GoogleTest's shards of the suite's cases) and, for a window
# program, on a display of its own. For the few suites whose cases together
# take too long for one test: every process of a window program costs some
# 2.5 CPU-seconds before its first case, so a suite is split only when slow.
function(pv_suite_shards target)
  set_property(TARGET ${target} APPEND PROPERTY PV_SUITE_SHARDS ${ARGN})
endfunction()

# pv_suite_costs(TARGET Suite=SECONDS ...)
# The seconds each CTest test of a suite (each shard of a sharded one) took
# in a loaded run: CTest starts the costliest tests first, so that a run
# does not end on one long test started last while the other jobs idle. A
# build folder's own earlier runs (Testing/Temporary/CTestCostData.txt) order
# the other tests; a fresh clone, as CI has, knows only these. Only the
# long tests are named (those over about 30 s in a loaded run).
function(pv_suite_costs target)
  set_property(TARGET ${target} APPEND PROPERTY PV_SUITE_COSTS ${ARGN})
endfunction()

# How many shards a unit program runs in unless it says (see pv_test).
set(PV_UNIT_SHARDS 4)

# pv_test_folder(PREFIX [UNIT_SHARDS n] DEPS ...)
# The tests of one folder below tests/: files named *_test.cpp are `unit`,
# *_peer_test.cpp are `peer` (they talk to a stand-in over loopback) and
# *_gui_test.cpp are `gui` (they need a display). One program per label.
# The folder's support/*.cpp are compiled once, as the object library
# PREFIX_test_support, and linked into each of them; other folders may link
# it too.
function(pv_test_folder prefix)
  cmake_parse_arguments(A "" "UNIT_SHARDS" "DEPS" ${ARGN})
  file(GLOB all CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  set(unit ${all})
  list(FILTER unit EXCLUDE REGEX "_(peer|gui)_test\\.cpp$")
  set(peer ${all})
  list(FILTER peer INCLUDE REGEX "_peer_test\\.cpp$")
  set(gui ${all})
  list(FILTER gui INCLUDE REGEX "_gui_test\\.cpp$")
  file(GLOB support CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/support/*.cpp)
  set(deps ${A_DEPS})
  if(support)
    add_library(${prefix}_test_support OBJECT ${support})
    target_link_libraries(${prefix}_test_support PUBLIC ${A_DEPS} GTest::gtest GTest::gmock)
    pv_test_definitions(${prefix}_test_support PRIVATE)
    list(APPEND deps ${prefix}_test_support)
  endif()
  if(unit)
    pv_test(${prefix}_unit_tests LABEL unit SHARDS "${A_UNIT_SHARDS}" SOURCES ${unit} DEPS ${deps})
  endif()
  if(peer)
    pv_test(${prefix}_peer_tests LABEL peer TIMEOUT 300 SOURCES ${peer} DEPS ${deps})
  endif()
  if(gui)
    pv_test(${prefix}_gui_tests LABEL gui TIMEOUT 300 SOURCES ${gui} DEPS ${deps})
  endif()
endfunction()
