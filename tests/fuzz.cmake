# Fuzz targets (tests/fuzz/*.cc). In the test builds each is linked with a
# replay main and runs its kept corpus and every past crash input once;
# `make fuzz` builds them with clang's libFuzzer instead (ESCAPE_FUZZ) and
# grows the corpus (tools/fuzz.sh).
set(_fuzz ${CMAKE_SOURCE_DIR}/tests/fuzz)
set(_fuzz_targets save_reader scene_loader script image_size sheet_walk list_reader)
if(NOT ESCAPE_FUZZ)
  add_library(fuzz_replay_main OBJECT ${_fuzz}/replay_main.cc)
endif()
foreach(target ${_fuzz_targets})
  if(ESCAPE_FUZZ)
    add_executable(fuzz_${target} ${_fuzz}/${target}.cc)
    target_compile_options(fuzz_${target} PRIVATE -fsanitize=fuzzer)
    target_link_options(fuzz_${target} PRIVATE -fsanitize=fuzzer)
  else()
    add_executable(fuzz_${target} ${_fuzz}/${target}.cc $<TARGET_OBJECTS:fuzz_replay_main>)
    add_test(NAME fuzz_replay_${target}
      COMMAND fuzz_${target} ${_fuzz}/${target}/corpus ${_fuzz}/crashes/${target})
  endif()
  target_include_directories(fuzz_${target} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_compile_definitions(fuzz_${target} PRIVATE
    ESCAPE_SOURCE_DIR="${CMAKE_SOURCE_DIR}" ESCAPE_ASSET_DIR="${CMAKE_SOURCE_DIR}/assets")
endforeach()
if(NOT ESCAPE_FUZZ)
  # The script target writes no file an input names: run in a folder of its
  # own on names relative, upward and quoted, it leaves that folder empty.
  set(_confined ${CMAKE_BINARY_DIR}/fuzz-script-confined)
  add_test(NAME fuzz_script_writes_no_named_file
    COMMAND sh -c [=[rm -rf "$1" && mkdir -p "$1/work" && cd "$1/work" && "$0" "$2" &&
      left=$(find "$1" -mindepth 1 ! -path "$1/work") && [ -z "$left" ] || { echo "files written: $left"; exit 1; }]=]
      $<TARGET_FILE:fuzz_script> ${_confined} ${_fuzz}/crashes/script/named_files.txt)
endif()
target_link_libraries(fuzz_save_reader PRIVATE save_file engine_storage)
target_link_libraries(fuzz_scene_loader PRIVATE game)
target_link_libraries(fuzz_script PRIVATE engine_core)
target_link_libraries(fuzz_image_size PRIVATE engine_core)
target_link_libraries(fuzz_sheet_walk PRIVATE game)
target_link_libraries(fuzz_list_reader PRIVATE game)
