# The host server of the web build (tools/serve_web.py) on a loopback port:
# precompressed twins by Accept-Encoding, the program's type, 304 answers,
# nothing outside its folders. Needs no web build.
add_test(NAME web_host_server COMMAND python3 ${CMAKE_SOURCE_DIR}/tests/web/serve_web_test.py)
set_tests_properties(web_host_server PROPERTIES TIMEOUT 60)
