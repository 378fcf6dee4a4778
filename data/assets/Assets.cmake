# Pictures and sounds for <build>/res, built by tools/assettool from the files beside this one:
# icons.json (which icons of the game-icons set, in which colours and styles) and sounds.json
# (the recipes of the sound effects). The icon set comes from npm, pinned by package-lock.json.
set(ANVIL_ASSETS_DIR ${CMAKE_CURRENT_LIST_DIR})
set(ANVIL_ICON_SET ${ANVIL_ASSETS_DIR}/node_modules/@iconify-json/game-icons/icons.json)

if(NOT EXISTS ${ANVIL_ICON_SET})
  # `npm ci` installs exactly the locked versions and checks their integrity hashes; install
  # scripts are not run.
  find_program(ANVIL_NPM npm)
  if(ANVIL_NPM)
    message(STATUS "Installing the icon set (npm ci in data/assets)")
    execute_process(COMMAND ${ANVIL_NPM} ci --ignore-scripts --no-audit --no-fund
                    WORKING_DIRECTORY ${ANVIL_ASSETS_DIR} RESULT_VARIABLE _npm_rc)
  endif()
  if(NOT EXISTS ${ANVIL_ICON_SET})
    message(FATAL_ERROR "The icon set is missing: run `npm ci` in data/assets (Node.js and npm: apt-get install nodejs npm)")
  endif()
endif()

set(ANVIL_ASSET_STAMPS ${CMAKE_BINARY_DIR}/assets)
add_custom_command(
  OUTPUT ${ANVIL_ASSET_STAMPS}/icons.stamp
  COMMAND assettool icons --manifest ${ANVIL_ASSETS_DIR}/icons.json --set ${ANVIL_ICON_SET} --out ${ANVIL_RES_DIR}
  COMMAND ${CMAKE_COMMAND} -E touch ${ANVIL_ASSET_STAMPS}/icons.stamp
  DEPENDS assettool ${ANVIL_ASSETS_DIR}/icons.json ${ANVIL_ICON_SET}
  COMMENT "Colouring the icons into ${ANVIL_RES_DIR}"
  VERBATIM)
add_custom_command(
  OUTPUT ${ANVIL_ASSET_STAMPS}/sounds.stamp
  COMMAND assettool sounds --recipes ${ANVIL_ASSETS_DIR}/sounds.json --out ${ANVIL_RES_DIR}
  COMMAND ${CMAKE_COMMAND} -E touch ${ANVIL_ASSET_STAMPS}/sounds.stamp
  DEPENDS assettool ${ANVIL_ASSETS_DIR}/sounds.json
  COMMENT "Synthesising the sounds into ${ANVIL_RES_DIR}"
  VERBATIM)
file(MAKE_DIRECTORY ${ANVIL_ASSET_STAMPS})
add_custom_target(anvil_assets ALL DEPENDS ${ANVIL_ASSET_STAMPS}/icons.stamp ${ANVIL_ASSET_STAMPS}/sounds.stamp)
add_dependencies(anvil anvil_assets)
