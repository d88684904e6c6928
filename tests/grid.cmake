# The grid puzzles of the fixture scene solved through the automation driver
# by the real program, headless, with the moves the solver prints.
set(_grid_dir ${CMAKE_BINARY_DIR}/grid-tests)
file(MAKE_DIRECTORY ${_grid_dir})
add_test(NAME grid_solve_all_driver
  COMMAND sh -c [=[rm -rf "$3" && exec "$0" --headless --quiet --seed 3 --scene "$1" --data-dir "$3" --script "$2"]=]
    $<TARGET_FILE:escape-room> ${CMAKE_SOURCE_DIR}/tests/grid/fixture/grid_scene.json
    ${CMAKE_SOURCE_DIR}/tests/grid/solve_all.txt ${_grid_dir}/solve_all)
set_tests_properties(grid_solve_all_driver PROPERTIES TIMEOUT 120)
