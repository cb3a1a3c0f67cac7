# When tests run under Wine, a CTest fixture keeps one wineserver alive for
# the whole run, and reports the core dumps left at its end. Tests list
# ${DIGITSUM_TEST_FIXTURES} as FIXTURES_REQUIRED.
set(DIGITSUM_TEST_FIXTURES "")
# Without Wine the tests of a Windows build cannot run here at all; say so
# now rather than fail each test later.
if(CMAKE_CROSSCOMPILING AND WIN32 AND NOT DIGITSUM_WINE)
  message(FATAL_ERROR
    "The tests of this Windows build run under Wine, which is not installed. On Debian:\n"
    "  sudo dpkg --add-architecture i386 && sudo apt-get update\n"
    "  sudo apt-get install wine wine32:i386\n"
    "or configure with -DBUILD_TESTING=OFF (the windows-package preset) to build without tests.")
endif()
if(CMAKE_CROSSCOMPILING AND WIN32 AND DIGITSUM_WINE)
  set(_wine_env "WINEPREFIX=${DIGITSUM_WINEPREFIX};WINEDEBUG=-all")
  add_test(NAME wine.start COMMAND sh ${PROJECT_SOURCE_DIR}/cmake/wine-server.sh start
                                   ${DIGITSUM_WINE})
  add_test(NAME wine.stop COMMAND sh ${PROJECT_SOURCE_DIR}/cmake/wine-server.sh stop
                                  ${DIGITSUM_WINE})
  set_tests_properties(wine.start PROPERTIES FIXTURES_SETUP wine ENVIRONMENT "${_wine_env}"
                                             TIMEOUT 300)
  set_tests_properties(wine.stop PROPERTIES FIXTURES_CLEANUP wine ENVIRONMENT "${_wine_env}")
  # After the run, the core dumps its crashed processes left in the tests'
  # folders, kept in cores/ and their stacks printed; a core dump fails it.
  add_test(NAME wine.cores COMMAND sh ${PROJECT_SOURCE_DIR}/cmake/wine-cores.sh
                                   ${CMAKE_CURRENT_BINARY_DIR} ${PROJECT_BINARY_DIR}/cores)
  set_tests_properties(wine.cores PROPERTIES FIXTURES_CLEANUP wine TIMEOUT 300)
  set(DIGITSUM_TEST_FIXTURES wine)
endif()
