# The reliability suite's script-level checks (docs/reliability.md): the
# random player on every platform setting with a short fixed seed, and runs
# killed with SIGKILL at random moments. `make soak` runs both for long.
add_executable(crash_player ${CMAKE_SOURCE_DIR}/tests/reliability/crash_player.cc)
target_link_libraries(crash_player PRIVATE game)
target_compile_definitions(crash_player PRIVATE ESCAPE_ASSET_DIR="${CMAKE_SOURCE_DIR}/assets")

set(_reliability_dir ${CMAKE_BINARY_DIR}/reliability-tests)
file(MAKE_DIRECTORY ${_reliability_dir})
foreach(_platform desktop android web)
  add_test(NAME monkey_short_${_platform}
    COMMAND sh -c [=[rm -rf "$2" && exec "$0" --headless --quiet --platform "$3" --seed 11 --data-dir "$2" --script "$1"]=]
      $<TARGET_FILE:escape-room> ${CMAKE_SOURCE_DIR}/tests/reliability/monkey_short.txt
      ${_reliability_dir}/monkey-${_platform} ${_platform})
endforeach()

add_test(NAME crash_runs_short
  COMMAND sh ${CMAKE_SOURCE_DIR}/tools/crash-runs.sh $<TARGET_FILE:crash_player> ${_reliability_dir}/crash-runs 24 2 300)
set_tests_properties(crash_runs_short PROPERTIES TIMEOUT 120)
