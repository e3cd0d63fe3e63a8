# Run by the build right after a program is linked, and by CTest for a
# program whose list is out of date: lists the test cases of one GoogleTest
# program and writes a CTest file with one test per test suite, which runs
# the suite's cases in one process (--gtest_filter=Suite.*). A suite named in
# PV_SUITE_SHARDS ("Suite=N") is N CTest tests "Suite.KofN" instead, each
# running every N-th of its cases (GoogleTest's shards over the filtered
# cases). Disabled cases are listed as disabled CTest tests, as they are not
# run.
#
# The caller (the list script pv_test writes) sets PV_EXE, PV_EMULATOR,
# PV_WORKDIR, PV_PROGRAM, PV_LABEL, PV_TIMEOUT (seconds per case), PV_ENV,
# PV_RESOURCES, PV_SUITE_SHARDS, PV_SUITE_COSTS ("Suite=SECONDS", the CTest
# COST of each of the suite's tests), PV_CMAKE (the cmake program) and PV_OUT.

function(pv_write_suite_tests)
  # The listing takes a third of a second on a quiet machine; the bound only
  # ends a program that hangs. A build sharing a loaded machine at a lower
  # priority has seen the listing take over a minute (load 55 on 8 cores,
  # nice 10), and a shorter bound failed that build.
  execute_process(COMMAND "${PV_EXE}" --gtest_list_tests
                  WORKING_DIRECTORY "${PV_WORKDIR}"
                  OUTPUT_VARIABLE listing ERROR_VARIABLE errors
                  RESULT_VARIABLE status TIMEOUT 600)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${PV_EXE} --gtest_list_tests failed (${status}): ${errors}")
  endif()
  string(REPLACE ";" "\\;" listing "${listing}")
  string(REPLACE "\n" ";" lines "${listing}")
  set(suites "")
  set(disabled "")
  set(suite "")
  foreach(line IN LISTS lines)
    # "Suite.  # TypeParam = ..." and "  Case  # GetParam() = ...": the
    # comment is not part of the name.
    string(REGEX REPLACE " *#.*$" "" line "${line}")
    if(line MATCHES "^  +([^ ]+)$")
      set(case "${CMAKE_MATCH_1}")
      if(suite STREQUAL "")
        continue()
      endif()
      if(case MATCHES "^DISABLED_" OR suite MATCHES "^DISABLED_")
        list(APPEND disabled "${suite}.${case}")
      else()
        math(EXPR count_${suite} "${count_${suite}} + 1")
      endif()
    elseif(line MATCHES "^([^ ].*)\\.$")
      set(suite "${CMAKE_MATCH_1}")
      list(APPEND suites "${suite}")
      set(count_${suite} 0)
    endif()
  endforeach()

  set(command "")
  foreach(part IN LISTS PV_EMULATOR)
    string(APPEND command " [==[${part}]==]")
  endforeach()
  string(APPEND command " [==[${PV_EXE}]==]")
  set(properties "WORKING_DIRECTORY [==[${PV_WORKDIR}]==]")
  if(PV_RESOURCES)
    string(APPEND properties " RESOURCE_GROUPS ${PV_RESOURCES}")
  endif()

  # "Suite=N" for the suites that run in N shards.
  foreach(entry IN LISTS PV_SUITE_SHARDS)
    if(NOT entry MATCHES "^(.+)=([1-9][0-9]*)$")
      message(FATAL_ERROR "${PV_PROGRAM}: pv_suite_shards entry \"${entry}\" is not Suite=N")
    endif()
    set(shards_${CMAKE_MATCH_1} ${CMAKE_MATCH_2})
  endforeach()
  # "Suite=SECONDS" for the suites that CTest should start first.
  foreach(entry IN LISTS PV_SUITE_COSTS)
    if(NOT entry MATCHES "^(.+)=([1-9][0-9]*)$")
      message(FATAL_ERROR "${PV_PROGRAM}: pv_suite_costs entry \"${entry}\" is not Suite=SECONDS")
    endif()
    set(cost_${CMAKE_MATCH_1} ${CMAKE_MATCH_2})
  endforeach()

  set(out "")
  foreach(suite IN LISTS suites)
    if(count_${suite} EQUAL 0)
      continue()
    endif()
    # A window suite named "...Peer" talks to a stand-in: it is a peer test too.
    set(labels "${PV_LABEL}")
    if(PV_LABEL STREQUAL "gui" AND suite MATCHES "Peer$")
      set(labels "[==[gui;peer]==]")
    endif()
    set(cost "")
    if(DEFINED cost_${suite})
      set(cost " COST ${cost_${suite}}")
      unset(cost_${suite})
    endif()
    set(shards 1)
    if(DEFINED shards_${suite})
      set(shards ${shards_${suite}})
      unset(shards_${suite})
      if(shards GREATER count_${suite})
        set(shards ${count_${suite}})
      endif()
    endif()
    if(shards EQUAL 1)
      set(name "${PV_PROGRAM}/${suite}")
      math(EXPR timeout "${PV_TIMEOUT} * ${count_${suite}}")
      string(APPEND out "add_test([==[${name}]==]${command} [==[--gtest_filter=${suite}.*]==])\n"
                        "set_tests_properties([==[${name}]==] PROPERTIES ${properties} LABELS ${labels} TIMEOUT ${timeout}${cost}"
                        " ENVIRONMENT [==[${PV_ENV}]==])\n")
      continue()
    endif()
    # Shard K of N runs the cases K, K+N, K+2N... of the suite.
    math(EXPR timeout "${PV_TIMEOUT} * ((${count_${suite}} + ${shards} - 1) / ${shards})")
    foreach(k RANGE 1 ${shards})
      math(EXPR index "${k} - 1")
      set(name "${PV_PROGRAM}/${suite}.${k}of${shards}")
      string(APPEND out "add_test([==[${name}]==]${command} [==[--gtest_filter=${suite}.*]==])\n"
                        "set_tests_properties([==[${name}]==] PROPERTIES ${properties} LABELS ${labels} TIMEOUT ${timeout}${cost}"
                        " ENVIRONMENT [==[${PV_ENV};GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${index}]==])\n")
    endforeach()
  endforeach()
  # A suite named for shards or a cost that the program does not have
  # (renamed or gone): a test that fails under that name, so the stale name
  # is seen.
  foreach(entry IN LISTS PV_SUITE_SHARDS PV_SUITE_COSTS)
    string(REGEX REPLACE "=.*$" "" suite "${entry}")
    if(DEFINED shards_${suite} OR DEFINED cost_${suite})
      unset(shards_${suite})
      unset(cost_${suite})
      set(name "${PV_PROGRAM}/${suite}.no-such-suite-to-shard")
      string(APPEND out "add_test([==[${name}]==] [==[${PV_CMAKE}]==] -E false)\n"
                        "set_tests_properties([==[${name}]==] PROPERTIES LABELS ${PV_LABEL})\n")
    endif()
  endforeach()
  foreach(test IN LISTS disabled)
    set(name "${PV_PROGRAM}/${test}")
    string(APPEND out "add_test([==[${name}]==]${command} [==[--gtest_filter=${test}]==] --gtest_also_run_disabled_tests)\n"
                      "set_tests_properties([==[${name}]==] PROPERTIES DISABLED TRUE)\n")
  endforeach()
  file(WRITE "${PV_OUT}" "${out}")
endfunction()

pv_write_suite_tests()
