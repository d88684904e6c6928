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
