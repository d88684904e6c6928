# The Android build's advertisements, dialogs and back key as a player meets
# them: driver scripts played by the real program, headless, the simulated
# ads SDK driven by the script. Each run gets a fresh data folder.
set(_ads_dir ${CMAKE_BINARY_DIR}/ads-tests)
file(MAKE_DIRECTORY ${_ads_dir})

foreach(_name walkthrough_rewarded walkthrough_rewarded_interstitial no_init_back_key app_open no_ads_on_desktop)
  set(_platform android)
  if(_name STREQUAL "no_ads_on_desktop")
    set(_platform desktop)
  endif()
  add_test(NAME ads_${_name}
    COMMAND sh -c [=[rm -rf "$2" && exec "$0" --headless --quiet --seed 4 --platform "$3" --data-dir "$2" --script "$1"]=]
      $<TARGET_FILE:escape-room> ${CMAKE_SOURCE_DIR}/tests/ads/${_name}.txt ${_ads_dir}/${_name} ${_platform})
endforeach()

# The same rewarded walkthrough in a scripted window: the desktop SDK reports
# from its own threads, and its placeholders are drawn, with the same result.
if(HAVE_DESKTOP AND NOT ESCAPE_SANITIZE)
  add_test(NAME ads_walkthrough_rewarded_desktop
    COMMAND sh -c [=[command -v xvfb-run >/dev/null || { echo "xvfb-run is not installed (Debian package xvfb): skipped"; exit 77; }
      rm -rf "$2" && exec xvfb-run -a -s "-screen 0 1280x720x24 -nolisten tcp" "$0" --quiet --seed 4 --platform android --data-dir "$2" --script "$1"]=]
      $<TARGET_FILE:escape-room> ${CMAKE_SOURCE_DIR}/tests/ads/walkthrough_rewarded.txt ${_ads_dir}/desktop)
  set_tests_properties(ads_walkthrough_rewarded_desktop PROPERTIES TIMEOUT 120 SKIP_RETURN_CODE 77)
endif()
