# The desktop build run as a player would start it: in a window under a
# private X server (xvfb-run), and without any display at all.
if(HAVE_DESKTOP)
  set(_desktop_dir ${CMAKE_BINARY_DIR}/desktop-tests)
  file(MAKE_DIRECTORY ${_desktop_dir})

  # Without a display the program says so and exits with 1, without a crash.
  add_test(NAME desktop_without_display
    COMMAND sh -c [=[
      out=$(env -u DISPLAY -u WAYLAND_DISPLAY "$0" --data-dir "$1" 2>&1); code=$?
      printf '%s\nexit code %s\n' "$out" "$code"
      [ "$code" -eq 1 ] && printf '%s' "$out" | grep -q "no display"
    ]=] $<TARGET_FILE:escape-room> ${_desktop_dir}/data-no-display)

  # The bundled scene in a real window, played by a driver script that takes
  # a screenshot through the window's renderer.
  file(WRITE ${_desktop_dir}/window_script.txt
    "# written by tests/desktop.cmake\n"
    "expect log desktop: renderer\n"
    "frames 3\n"
    "expect log desktop: first frame presented\n"
    "screenshot ${_desktop_dir}/window.png\n"
    "expect log screenshot: ${_desktop_dir}/window.png\n")
  add_test(NAME desktop_window_script
    COMMAND sh -c [=[
      command -v xvfb-run >/dev/null || { echo "xvfb-run is not installed (Debian package xvfb): skipped"; exit 77; }
      rm -rf "$3/window.png" "$2"
      xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" "$0" --script "$1" --data-dir "$2" || exit 1
      [ -s "$3/window.png" ] || { echo "no screenshot written"; exit 1; }
    ]=] $<TARGET_FILE:escape-room> ${_desktop_dir}/window_script.txt ${_desktop_dir}/data-window ${_desktop_dir})
  set_tests_properties(desktop_window_script PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 120)

  # --frame-stats ends a run with one line of frame figures on stderr, in a
  # window and headless alike (the figures themselves are benchmarks' business).
  file(WRITE ${_desktop_dir}/stats_script.txt "# written by tests/desktop.cmake\nframes 20\n")
  add_test(NAME desktop_frame_stats
    COMMAND sh -c [=[
      exe=$0 script=$1 data=$2
      line='^frames: [0-9]+, first [0-9]+\.[0-9]+ ms, median [0-9]+\.[0-9]+ ms, p99 [0-9]+\.[0-9]+ ms, max [0-9]+\.[0-9]+ ms, over 16\.7 ms: [0-9]+, over 33 ms: [0-9]+$'
      check() {  # $1: what ran; stdin: its stderr
        out=$(cat); printf '%s\n' "$out"
        n=$(printf '%s\n' "$out" | grep -cE "$line")
        [ "$n" -eq 1 ] || { echo "$1: $n well-formed frame lines"; exit 1; }
        frames=$(printf '%s\n' "$out" | grep -E "$line" | sed 's/^frames: \([0-9]*\),.*/\1/')
        [ "$frames" -ge 20 ] || { echo "$1: only $frames frames counted"; exit 1; }
      }
      rm -rf "$data"
      "$exe" --headless --frame-stats --script "$script" --data-dir "$data" 2>&1 | check headless || exit 1
      "$exe" --headless --frame-stats --verbose --script "$script" --data-dir "$data" 2>&1 | check "headless, verbose" || exit 1
      command -v xvfb-run >/dev/null || { echo "xvfb-run is not installed (Debian package xvfb): window skipped"; exit 0; }
      xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" "$exe" --frame-stats --quiet --script "$script" --data-dir "$data" 2>&1 | check window
    ]=] $<TARGET_FILE:escape-room> ${_desktop_dir}/stats_script.txt ${_desktop_dir}/data-stats)
  set_tests_properties(desktop_frame_stats PROPERTIES TIMEOUT 120)

  # A texture budget far below one screen: leaving room 1 lets its images go,
  # and back in it they are made again and drawn as before (the two
  # screenshots are the same picture).
  file(WRITE ${_desktop_dir}/budget_script.txt [=[
# written by tests/desktop.cmake
wait 0.5
click Canvas/Title/Play_Page/Play
wait 0.4
click Canvas/Title/inst/Start
wait 1
screenshot before.png
click Canvas/inventory/right_arw
wait 1
expect active Canvas/Bg2
click Canvas/inventory/left_arw
wait 1
expect active Canvas/Bg1
screenshot after.png
]=])
  add_test(NAME desktop_texture_budget_evicts_and_restores
    COMMAND sh -c [=[
      exe=$0 script=$1 dir=$2
      command -v xvfb-run >/dev/null || { echo "xvfb-run is not installed (Debian package xvfb): skipped"; exit 77; }
      rm -rf "$dir" && mkdir -p "$dir" && cd "$dir" || exit 1
      xvfb-run -a -s "-screen 0 1280x720x24 -nolisten tcp" "$exe" --verbose --texture-budget 1 \
        --data-dir "$dir/data" --script "$script" >out.txt 2>&1 || { cat out.txt; exit 1; }
      line=$(grep 'desktop: images hold' out.txt) || { cat out.txt; echo "no line of what the images hold"; exit 1; }
      echo "$line"
      let_go=$(printf '%s\n' "$line" | sed 's/.*; \([0-9]*\) let go.*/\1/')
      [ "$let_go" -gt 0 ] || { echo "nothing was let go under a 1 MiB budget"; exit 1; }
      [ -s before.png ] && [ -s after.png ] || { echo "no screenshots"; exit 1; }
      cmp before.png after.png || { echo "room 1 is drawn differently after its images were made again"; exit 1; }
    ]=] $<TARGET_FILE:escape-room> ${_desktop_dir}/budget_script.txt ${_desktop_dir}/budget)
  set_tests_properties(desktop_texture_budget_evicts_and_restores PROPERTIES TIMEOUT 120 SKIP_RETURN_CODE 77)

  # Hostile scenes in a real window (tests/fixtures/hostile/): geometry at the
  # edge of a float, grown further by a tween, is drawn for some frames
  # without a crash; numbers beyond a float and a particle count beyond the
  # bound are refused by the loader (exit 2) with the member named.
  file(WRITE ${_desktop_dir}/hostile_script.txt
    "# written by tests/desktop.cmake\n"
    "frames 30\n"
    "screenshot ${_desktop_dir}/hostile.png\n")
  add_test(NAME desktop_hostile_scenes
    COMMAND sh -c [=[
      exe=$0 scenes=$1 script=$2 data=$3 shot=$4/hostile.png
      command -v xvfb-run >/dev/null || { echo "xvfb-run is not installed (Debian package xvfb): skipped"; exit 77; }
      run() { xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" "$exe" --scene "$scenes/$1" --script "$script" --data-dir "$data" 2>&1; }
      rm -rf "$data" "$shot"
      out=$(run huge_geometry.json); code=$?
      printf '%s\nhuge_geometry.json: exit %s\n' "$out" "$code"
      [ "$code" -eq 0 ] && [ -s "$shot" ] || exit 1
      for refused in "rect_beyond_float.json:children[0].rect: member 'rect' must be [x, y] with numbers within" \
                     "particle_count.json:particles.count: member 'count' must be at most 1000"; do
        scene=${refused%%:*} message=${refused#*:}
        out=$(run "$scene"); code=$?
        printf '%s\n%s: exit %s\n' "$out" "$scene" "$code"
        [ "$code" -eq 2 ] && printf '%s' "$out" | grep -qF "$message" || exit 1
      done
    ]=] $<TARGET_FILE:escape-room> ${CMAKE_SOURCE_DIR}/tests/fixtures/hostile ${_desktop_dir}/hostile_script.txt
        ${_desktop_dir}/data-hostile ${_desktop_dir})
  set_tests_properties(desktop_hostile_scenes PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 120)
endif()
