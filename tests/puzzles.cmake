# The small puzzles played by the real program on their fixture scene: every
# puzzle by clicks and drags, and the two that offer skip skipped. Each run
# gets a fresh data folder.
set(_puzzles_dir ${CMAKE_BINARY_DIR}/puzzles-tests)
file(MAKE_DIRECTORY ${_puzzles_dir})

foreach(_name play skip)
  add_test(NAME puzzles_${_name}
    COMMAND sh -c [=[rm -rf "$3" && exec "$0" --headless --quiet --scene "$1" --data-dir "$3" --script "$2"]=]
      $<TARGET_FILE:escape-room> ${CMAKE_SOURCE_DIR}/tests/puzzles/puzzles_scene.json
      ${CMAKE_SOURCE_DIR}/tests/puzzles/${_name}.txt ${_puzzles_dir}/${_name})
endforeach()

# The ending through the last zoom spot (the bundled game ends through its
# final use): the same fixture with the rotation dial's spot made the last.
add_test(NAME puzzles_final_spot
  COMMAND sh -c [=[rm -rf "$3" && exec "$0" --headless --quiet --scene "$1" --data-dir "$3" --script "$2"]=]
    $<TARGET_FILE:escape-room> ${CMAKE_SOURCE_DIR}/tests/puzzles/final_spot_scene.json
    ${CMAKE_SOURCE_DIR}/tests/puzzles/final_spot.txt ${_puzzles_dir}/final_spot)
