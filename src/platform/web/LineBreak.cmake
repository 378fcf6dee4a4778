# The engine's line breaker (platform/web/LineBreak.*), its classes generated from Unicode's
# LineBreak.txt (Debian's unicode-data). The web build breaks lines with it; the desktop build,
# which has libunibreak, builds it for the test that holds the two to the same answers.
set(ANVIL_LINEBREAK_TXT /usr/share/unicode/LineBreak.txt CACHE FILEPATH "Unicode's LineBreak.txt")
find_program(ANVIL_LINEBREAK_PYTHON python3)
if(NOT EXISTS ${ANVIL_LINEBREAK_TXT} OR NOT ANVIL_LINEBREAK_PYTHON)
  return()
endif()
set(_lb_inc ${CMAKE_BINARY_DIR}/generated/LineBreakTable.inc)
add_custom_command(OUTPUT ${_lb_inc}
  COMMAND ${ANVIL_LINEBREAK_PYTHON} ${CMAKE_SOURCE_DIR}/tools/web/linebreak_table.py ${ANVIL_LINEBREAK_TXT} ${_lb_inc}
  DEPENDS ${CMAKE_SOURCE_DIR}/tools/web/linebreak_table.py ${ANVIL_LINEBREAK_TXT}
  COMMENT "Line break classes from LineBreak.txt" VERBATIM)
add_library(anvil_linebreak STATIC ${CMAKE_SOURCE_DIR}/src/platform/web/LineBreak.cpp ${_lb_inc})
target_include_directories(anvil_linebreak PRIVATE ${CMAKE_BINARY_DIR}/generated ${CMAKE_SOURCE_DIR}/src)

