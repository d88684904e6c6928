# Script-level runs of the program and its automation driver: the fixture
# program (the engine with the driver's fixture scripts) and the real
# escape-room, each in a working folder of its own.
add_executable(driver_fixture_program ${CMAKE_SOURCE_DIR}/tests/fixtures/driver_program.cc)
target_link_libraries(driver_fixture_program PRIVATE engine_core)
target_include_directories(driver_fixture_program PRIVATE ${CMAKE_SOURCE_DIR}/tests)

set(DRIVER_FIXTURES ${CMAKE_SOURCE_DIR}/tests/fixtures)
set(DRIVER_WORK ${CMAKE_BINARY_DIR}/driver-runs)

# driver_run(NAME CODE REGEX NO_DISPLAY PROGRAM ARGS...): REGEX "" checks no output.
# A REJECT_OUTPUT variable set around the call names output that must not appear.
function(driver_run name code regex no_display)
  list(JOIN ARGN "|" command)
  set(checks -DEXPECT_CODE=${code})
  if(DEFINED REJECT_OUTPUT)
    list(APPEND checks "-DREJECT_OUTPUT=${REJECT_OUTPUT}")
  endif()
  if(NOT regex STREQUAL "")
    list(APPEND checks "-DEXPECT_OUTPUT=${regex}")
  endif()
  add_test(NAME ${name}
    COMMAND ${CMAKE_COMMAND} "-DCOMMAND=${command}" ${checks} -DNO_DISPLAY=${no_display}
            -DWORK_DIR=${DRIVER_WORK}/${name} -P ${DRIVER_FIXTURES}/driver_run.cmake)
  set_tests_properties(${name} PROPERTIES TIMEOUT 120)
endfunction()

set(fixture_program $<TARGET_FILE:driver_fixture_program>)
set(game_program $<TARGET_FILE:escape-room>)

driver_run(driver_fixture_script 0 "driver_script.txt: passed" OFF
  ${fixture_program} --headless --data-dir data --scene ${DRIVER_FIXTURES}/driver_scene.json
  --script ${DRIVER_FIXTURES}/driver_script.txt)
driver_run(driver_failing_expect 1
  "driver_failing_script.txt: line 5: expected Room/Lamp to be active, found it inactive" OFF
  ${fixture_program} --headless --quiet --data-dir data --scene ${DRIVER_FIXTURES}/driver_scene.json
  --script ${DRIVER_FIXTURES}/driver_failing_script.txt)
driver_run(driver_game_plain_scene 0 "driver_plain_script.txt: passed" OFF
  ${game_program} --headless --data-dir data --scene ${DRIVER_FIXTURES}/driver_plain_scene.json
  --script ${DRIVER_FIXTURES}/driver_plain_script.txt)
driver_run(driver_game_broken_scene 2 "driver_broken_scene.json: [^\n]*No_Such_Script" OFF
  ${game_program} --headless --quiet --data-dir data --scene ${DRIVER_FIXTURES}/driver_broken_scene.json
  --script ${DRIVER_FIXTURES}/driver_plain_script.txt)
driver_run(driver_game_no_display 1 "no display" ON
  ${game_program} --data-dir data --scene ${DRIVER_FIXTURES}/driver_plain_scene.json)
driver_run(driver_game_bad_option 2 "unknown option \"--frobnicate\"" OFF ${game_program} --frobnicate)

# A player's terminal shows warnings and errors; --verbose shows the info lines
# too. The driver sees every line either way (the script expects one).
set(REJECT_OUTPUT "save file not exist")
driver_run(driver_game_terminal_quiet_info 0 "driver_frames_script.txt: passed" OFF
  ${game_program} --headless --data-dir data --script ${DRIVER_FIXTURES}/driver_frames_script.txt)
unset(REJECT_OUTPUT)
driver_run(driver_game_terminal_verbose 0 "save file not exist" OFF
  ${game_program} --headless --verbose --data-dir data --script ${DRIVER_FIXTURES}/driver_frames_script.txt)
