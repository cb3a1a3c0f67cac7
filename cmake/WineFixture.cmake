# When tests run under Wine, a CTest fixture keeps one wineserver alive for
# the whole run. Tests list ${DIGITSUM_TEST_FIXTURES} as FIXTURES_REQUIRED.
set(DIGITSUM_TEST_FIXTURES "")
if(CMAKE_CROSSCOMPILING AND WIN32 AND DIGITSUM_WINE)
  set(_wine_env "WINEPREFIX=${DIGITSUM_WINEPREFIX};WINEDEBUG=-all")
  add_test(NAME wine.start COMMAND sh ${PROJECT_SOURCE_DIR}/cmake/wine-server.sh start
                                   ${DIGITSUM_WINE})
  add_test(NAME wine.stop COMMAND sh ${PROJECT_SOURCE_DIR}/cmake/wine-server.sh stop
                                  ${DIGITSUM_WINE})
  set_tests_properties(wine.start PROPERTIES FIXTURES_SETUP wine ENVIRONMENT "${_wine_env}"
                                             TIMEOUT 300)
  set_tests_properties(wine.stop PROPERTIES FIXTURES_CLEANUP wine ENVIRONMENT "${_wine_env}")
  set(DIGITSUM_TEST_FIXTURES wine)
endif()
