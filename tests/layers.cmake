# The folders of src/ look only down: every source's includes are read
# against the table of allowed edges between folders (tools/check-includes.sh).
add_test(NAME source_include_layers
  COMMAND sh ${CMAKE_SOURCE_DIR}/tools/check-includes.sh ${CMAKE_SOURCE_DIR}/src)
