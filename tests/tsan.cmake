# The desktop ads SDK's thread hand-off under ThreadSanitizer: a small program
# of its own (the SDK's threaded part and the simulated SDK, no SDL), built
# with -fsanitize=thread in the plain build. The sanitizer build leaves it
# out: AddressSanitizer and ThreadSanitizer do not mix.
if(NOT ESCAPE_SANITIZE)
  add_executable(threaded_ads_tsan
    ${CMAKE_SOURCE_DIR}/tests/tsan/threaded_ads_tsan.cc
    ${CMAKE_SOURCE_DIR}/src/platform/desktop/threaded_ads.cpp
    ${CMAKE_SOURCE_DIR}/src/platform/ads.cpp
    ${CMAKE_SOURCE_DIR}/src/platform/services.cpp)
  target_include_directories(threaded_ads_tsan PRIVATE ${CMAKE_SOURCE_DIR}/src)
  target_compile_options(threaded_ads_tsan PRIVATE -fsanitize=thread -g1 -O1)
  target_link_options(threaded_ads_tsan PRIVATE -fsanitize=thread)
  add_test(NAME threaded_ads_tsan COMMAND threaded_ads_tsan)
  set_tests_properties(threaded_ads_tsan PROPERTIES
    ENVIRONMENT "TSAN_OPTIONS=halt_on_error=1:exitcode=66"
    PASS_REGULAR_EXPRESSION "threaded_ads_tsan: passed"
    FAIL_REGULAR_EXPRESSION "ThreadSanitizer")
endif()
