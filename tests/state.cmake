# The game state, title, menu and dispatcher as a player meets them: driver
# scripts played by the real program, headless. Each run gets a fresh data
# folder; the two resume scripts share one, the second continuing the first.
set(_state_dir ${CMAKE_BINARY_DIR}/state-tests)
file(MAKE_DIRECTORY ${_state_dir})

foreach(_name first_start menu)
  add_test(NAME state_${_name}
    COMMAND sh -c [=[rm -rf "$2" && exec "$0" --headless --quiet --seed 4 --data-dir "$2" --script "$1"]=]
      $<TARGET_FILE:escape-room> ${CMAKE_SOURCE_DIR}/tests/state/${_name}.txt ${_state_dir}/${_name})
endforeach()

add_test(NAME state_resume
  COMMAND sh -c [=[rm -rf "$3" &&
    "$0" --headless --quiet --seed 4 --data-dir "$3" --script "$1" &&
    exec "$0" --headless --quiet --seed 5 --data-dir "$3" --script "$2"]=]
    $<TARGET_FILE:escape-room> ${CMAKE_SOURCE_DIR}/tests/state/resume_1.txt
    ${CMAKE_SOURCE_DIR}/tests/state/resume_2.txt ${_state_dir}/resume)
