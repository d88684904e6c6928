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
endif()
