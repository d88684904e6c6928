# The scene checker on the bundled scene and on the checker's fixture game:
# the check passes, and the shortest plan it writes, played headless from the
# title screen, finishes the game.
set(_checker_dir ${CMAKE_BINARY_DIR}/checker-tests)
file(MAKE_DIRECTORY ${_checker_dir})
add_test(NAME checker_bundled_scene COMMAND $<TARGET_FILE:escape-room> --check)

# $0 program, $1 scene, $2 work folder.
set(_checker_plan [=[
  prog="$0"; scene="$1"; work="$2"
  rm -rf "$work"; mkdir -p "$work"
  "$prog" --check "$scene" --plan "$work/plan.txt" || exit 1
  "$prog" --headless --quiet --scene "$scene" --data-dir "$work/data" --script "$work/plan.txt"
]=])
add_test(NAME checker_bundled_plan_played
  COMMAND sh -c "${_checker_plan}" $<TARGET_FILE:escape-room> ${CMAKE_SOURCE_DIR}/assets/scene.json
          ${_checker_dir}/bundled)
add_test(NAME checker_fixture_plan_played
  COMMAND sh -c "${_checker_plan}" $<TARGET_FILE:escape-room> ${CMAKE_SOURCE_DIR}/tests/checker/fixtures/game.json
          ${_checker_dir}/fixture)
# Every kind of small and grid puzzle on the way out, each solved by the
# lines the checker writes from its rules.
add_test(NAME checker_puzzles_plan_played
  COMMAND sh -c "${_checker_plan}" $<TARGET_FILE:escape-room> ${CMAKE_SOURCE_DIR}/tests/checker/fixtures/puzzles_game.json
          ${_checker_dir}/puzzles)
# The game ended by the puzzle of the last zoom spot instead of a final use.
add_test(NAME checker_spot_ending_plan_played
  COMMAND sh -c "${_checker_plan}" $<TARGET_FILE:escape-room> ${CMAKE_SOURCE_DIR}/tests/checker/fixtures/spot_ending.json
          ${_checker_dir}/spot-ending)
set_tests_properties(checker_bundled_scene checker_bundled_plan_played checker_fixture_plan_played
  checker_puzzles_plan_played checker_spot_ending_plan_played
  PROPERTIES TIMEOUT 120)

# The hint button, pressed along the fixture game's way out.
add_test(NAME checker_hints_played
  COMMAND sh -c "rm -rf \"$1\" && \"$0\" --headless --quiet --scene \"$2\" --data-dir \"$1\" --script \"$3\""
          $<TARGET_FILE:escape-room> ${_checker_dir}/hints ${CMAKE_SOURCE_DIR}/tests/checker/fixtures/game.json
          ${CMAKE_SOURCE_DIR}/tests/checker/hints.txt)
# The notebook, opened, closed and refilled along the same game.
add_test(NAME checker_notebook_played
  COMMAND sh -c "rm -rf \"$1\" && \"$0\" --headless --quiet --scene \"$2\" --data-dir \"$1\" --script \"$3\""
          $<TARGET_FILE:escape-room> ${_checker_dir}/notebook ${CMAKE_SOURCE_DIR}/tests/checker/fixtures/game.json
          ${CMAKE_SOURCE_DIR}/tests/checker/notebook.txt)
set_tests_properties(checker_hints_played checker_notebook_played PROPERTIES TIMEOUT 120)
