# The bundled escape room played through by the automation driver: the whole
# game from a new game to the game-complete page, and the same game in two
# runs that share a data folder (the second resumes from the title). Each
# runs headless, and in the desktop build under a private X server too.
set(_rooms_dir ${CMAKE_BINARY_DIR}/rooms-tests)
file(MAKE_DIRECTORY ${_rooms_dir})
set(_walk ${CMAKE_SOURCE_DIR}/assets/walkthrough)

# $0 program, $1 headless|portrait|desktop, $2 data folder, then the scripts to
# run in turn; portrait is headless on a 720 x 1280 screen.
set(_rooms_runner [=[
  prog="$0"; kind="$1"; data="$2"; shift 2
  if [ "$kind" = desktop ]; then
    command -v xvfb-run >/dev/null || { echo "xvfb-run is not installed (Debian package xvfb): skipped"; exit 77; }
  fi
  rm -rf "$data"
  for script in "$@"; do
    if [ "$kind" = desktop ]; then
      xvfb-run -a -s "-screen 0 1280x720x24 -nolisten tcp" "$prog" --quiet --data-dir "$data" --script "$script" || exit 1
    elif [ "$kind" = portrait ]; then
      "$prog" --headless --size 720x1280 --quiet --data-dir "$data" --script "$script" || exit 1
    else
      "$prog" --headless --quiet --data-dir "$data" --script "$script" || exit 1
    fi
  done
]=])

# Each walkthrough checks every settled frame readable, so the portrait runs
# check the layout on a screen of the other shape.
set(_rooms_kinds headless portrait)
# The window runs draw every frame with the software renderer, about 70 s
# each: the plain build plays them; the sanitizer build keeps the headless
# ones and the desktop backend's own tests.
if(HAVE_DESKTOP AND NOT ESCAPE_SANITIZE)
  list(APPEND _rooms_kinds desktop)
endif()
foreach(kind ${_rooms_kinds})
  add_test(NAME rooms_walkthrough_${kind}
    COMMAND sh -c "${_rooms_runner}" $<TARGET_FILE:escape-room> ${kind} ${_rooms_dir}/${kind}-whole ${_walk}.txt)
  add_test(NAME rooms_walkthrough_resumed_${kind}
    COMMAND sh -c "${_rooms_runner}" $<TARGET_FILE:escape-room> ${kind} ${_rooms_dir}/${kind}-halves
            ${_walk}-first-half.txt ${_walk}-second-half.txt)
  set_tests_properties(rooms_walkthrough_${kind} rooms_walkthrough_resumed_${kind} PROPERTIES
    TIMEOUT 300 SKIP_RETURN_CODE 77)
endforeach()

# The same game with keys alone (made from the click walkthrough by
# tools/keys_walkthrough.py). The Tab order follows the layout, so each script
# plays on the screen it was made for: the landscape one headless and in a
# window where there is one, the upright one (made with --size 720x1280)
# headless on a 720 x 1280 screen.
# The tool that writes those scripts, on a few steps of the bundled game.
find_program(ESCAPE_PYTHON3 python3)
if(ESCAPE_PYTHON3)
  add_test(NAME rooms_keys_walkthrough_tool
    COMMAND ${ESCAPE_PYTHON3} ${CMAKE_SOURCE_DIR}/tests/rooms/keys_walkthrough_test.py $<TARGET_FILE:escape-room>)
endif()
add_test(NAME rooms_walkthrough_keys_portrait
  COMMAND sh -c "${_rooms_runner}" $<TARGET_FILE:escape-room> portrait ${_rooms_dir}/portrait-keys
          ${_walk}-keys-portrait.txt)
set_tests_properties(rooms_walkthrough_keys_portrait PROPERTIES TIMEOUT 300)
set(_keys_kinds headless)
if(HAVE_DESKTOP AND NOT ESCAPE_SANITIZE)
  list(APPEND _keys_kinds desktop)
endif()
foreach(kind ${_keys_kinds})
  add_test(NAME rooms_walkthrough_keys_${kind}
    COMMAND sh -c "${_rooms_runner}" $<TARGET_FILE:escape-room> ${kind} ${_rooms_dir}/${kind}-keys ${_walk}-keys.txt)
  set_tests_properties(rooms_walkthrough_keys_${kind} PROPERTIES TIMEOUT 300 SKIP_RETURN_CODE 77)
  # The first half of the house with the gamepad's buttons alone: rooms, the
  # bench's sequence lock and the number grid among its puzzles.
  add_test(NAME rooms_gamepad_${kind}
    COMMAND sh -c "${_rooms_runner}" $<TARGET_FILE:escape-room> ${kind} ${_rooms_dir}/${kind}-gamepad
            ${CMAKE_SOURCE_DIR}/tests/rooms/gamepad.txt)
  set_tests_properties(rooms_gamepad_${kind} PROPERTIES TIMEOUT 300 SKIP_RETURN_CODE 77)
endforeach()

# The same game with every puzzle that offers its skip button skipped.
foreach(kind headless portrait)
  add_test(NAME rooms_walkthrough_skips_${kind}
    COMMAND sh -c "${_rooms_runner}" $<TARGET_FILE:escape-room> ${kind} ${_rooms_dir}/${kind}-skips ${_walk}-skips.txt)
  set_tests_properties(rooms_walkthrough_skips_${kind} PROPERTIES TIMEOUT 300)
endforeach()

# Progress saved at the moment it changes: a run that ends with the letter's
# inner view open, and the next run's title reading back the clue it showed.
add_test(NAME rooms_inner_clue_saved
  COMMAND sh -c "${_rooms_runner}" $<TARGET_FILE:escape-room> headless ${_rooms_dir}/inner-clue
          ${CMAKE_SOURCE_DIR}/tests/rooms/inner_clue_1.txt ${CMAKE_SOURCE_DIR}/tests/rooms/inner_clue_2.txt)
set_tests_properties(rooms_inner_clue_saved PROPERTIES TIMEOUT 120)

# The hint button of the bundled game, pressed through its three grades.
add_test(NAME rooms_hint_button
  COMMAND sh -c "${_rooms_runner}" $<TARGET_FILE:escape-room> headless ${_rooms_dir}/hint-button
          ${CMAKE_SOURCE_DIR}/tests/rooms/hint_button.txt)
set_tests_properties(rooms_hint_button PROPERTIES TIMEOUT 300)
