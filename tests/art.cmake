# The rooms' backdrops and the spots' sprites are what tools/make_rooms.py
# writes (a file drawn by hand or by an older generator over them shows up
# here), no scenery painted on a backdrop sits where the bundled scene puts a
# spot, door, item, sign or fixed button, every piece of scenery answers a
# press, and every spot's solved look shows the solved state.
find_program(ESCAPE_PYTHON3 python3)
if(ESCAPE_PYTHON3)
  add_test(NAME art_rooms_generated
    COMMAND ${ESCAPE_PYTHON3} ${CMAKE_SOURCE_DIR}/tools/make_rooms.py --check)
else()
  message(STATUS "python3 not found: the test art_rooms_generated is left out")
endif()
