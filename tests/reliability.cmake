# The reliability suite's script-level checks (docs/reliability.md): the
# random player on every platform setting with a short fixed seed, and runs
# killed with SIGKILL at random moments. `make soak` runs both for long.
add_executable(crash_player ${CMAKE_SOURCE_DIR}/tests/reliability/crash_player.cc)
target_link_libraries(crash_player PRIVATE game)
target_compile_definitions(crash_player PRIVATE ESCAPE_ASSET_DIR="${CMAKE_SOURCE_DIR}/assets")

set(_reliability_dir ${CMAKE_BINARY_DIR}/reliability-tests)
file(MAKE_DIRECTORY ${_reliability_dir})
# Each platform setting from another start: a new game, half-way, finished.
set(_saves ${CMAKE_SOURCE_DIR}/tests/fuzz/save_reader/corpus)
foreach(_run "desktop|" "android|${_saves}/half-way.sav" "web|${_saves}/finished.sav")
  string(REPLACE "|" ";" _run "${_run}")
  list(GET _run 0 _platform)
  list(LENGTH _run _n)
  set(_save "")
  if(_n GREATER 1)
    list(GET _run 1 _save)
  endif()
  add_test(NAME monkey_short_${_platform}
    COMMAND sh -c [=[rm -rf "$2" && mkdir -p "$2" && { [ -z "$4" ] || cp "$4" "$2/tavorlin_template_v29.txt"; } &&
      exec "$0" --headless --quiet --platform "$3" --seed 11 --data-dir "$2" --script "$1"]=]
      $<TARGET_FILE:escape-room> ${CMAKE_SOURCE_DIR}/tests/reliability/monkey_short.txt
      ${_reliability_dir}/monkey-${_platform} ${_platform} "${_save}")
endforeach()

add_test(NAME crash_runs_short
  COMMAND sh ${CMAKE_SOURCE_DIR}/tools/crash-runs.sh $<TARGET_FILE:crash_player> ${_reliability_dir}/crash-runs 24 2 300)
add_test(NAME crash_runs_short_no_new_files
  COMMAND sh ${CMAKE_SOURCE_DIR}/tools/crash-runs.sh $<TARGET_FILE:crash_player>
    ${_reliability_dir}/crash-runs-no-new-files 24 2 300 no-new-files)
# The same on a real file system with no inode left; skipped (77) where no
# file system can be mounted (not the superuser).
add_test(NAME crash_runs_short_no_inodes
  COMMAND sh ${CMAKE_SOURCE_DIR}/tools/crash-runs.sh $<TARGET_FILE:crash_player>
    ${_reliability_dir}/crash-runs-no-inodes 24 2 300 no-inodes)
set_tests_properties(crash_runs_short crash_runs_short_no_new_files crash_runs_short_no_inodes
  PROPERTIES TIMEOUT 120)
set_tests_properties(crash_runs_short_no_inodes PROPERTIES SKIP_RETURN_CODE 77)
