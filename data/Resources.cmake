# Resources the build writes into <build>/res.

# ---- data tables: tabletool turns data/tables/NAME.csv into res/Table/NAME.bytes ------------
file(GLOB ANVIL_TABLE_SHEETS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/tables/*.csv)
set(ANVIL_TABLE_FILES)
foreach(name StringTable ItemTable EventTable ItemShopTable CastleTable MisstionTable TalkTable EtcTable)
  list(APPEND ANVIL_TABLE_FILES ${ANVIL_RES_DIR}/Table/${name}.bytes)
endforeach()
add_custom_command(
  OUTPUT ${ANVIL_TABLE_FILES}
  COMMAND tabletool build ${CMAKE_SOURCE_DIR}/data/tables ${ANVIL_RES_DIR}
  DEPENDS tabletool ${ANVIL_TABLE_SHEETS}
  COMMENT "Building the data tables from data/tables"
  VERBATIM)
add_custom_target(anvil_tables ALL DEPENDS ${ANVIL_TABLE_FILES})
add_dependencies(anvil anvil_tables)

# Targets made after this file is read (tests, benchmarks) get theirs at the end of the configure.
function(anvil_tables_dependents)
  foreach(target anvil_tests tables_bench)
    if(TARGET ${target})
      add_dependencies(${target} anvil_tables)
    endif()
  endforeach()
endfunction()
cmake_language(DEFER CALL anvil_tables_dependents)
