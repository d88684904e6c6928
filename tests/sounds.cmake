# The game's sounds are what tools/make_sounds.py makes: synthesised and
# encoded again into a folder of the build, every file equals the one in
# assets/sounds/ byte for byte, and no sound is missing from either side.
add_test(NAME sounds_match_their_source
  COMMAND sh -c [=[rm -rf "$1" && python3 "$0/tools/make_sounds.py" --out "$1" >/dev/null &&
    made=$(cd "$1" && ls *.ogg) && kept=$(cd "$0/assets/sounds" && ls *.ogg) &&
    { [ "$made" = "$kept" ] || { echo "made: $made"; echo "in assets/sounds: $kept"; exit 1; }; } &&
    for f in $made; do cmp "$1/$f" "$0/assets/sounds/$f" || { echo "$f differs: run python3 tools/make_sounds.py"; exit 1; }; done]=]
    ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/sounds-made)
set_tests_properties(sounds_match_their_source PROPERTIES TIMEOUT 120)
