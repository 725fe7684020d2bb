# The header-only libraries for the browser build. Their headers are staged in
# the web dependency prefix (scripts/web_deps.sh) beside the wasm libraries,
# so no host include folder (with the host's SDL, SQLite and libc headers)
# reaches the compiler. spdlog and fmt are compiled in from their headers:
# there is no wasm build of their libraries.
find_path(BRICKWAY_WEB_INCLUDE nlohmann/json.hpp DOC "include folder of the web dependency prefix")
if(NOT BRICKWAY_WEB_INCLUDE)
  message(FATAL_ERROR "no web dependency prefix: build with scripts/web.sh, or set BRICKWAY_WEB_DEPS "
    "to the folder scripts/web_deps.sh prints before configuring the web preset")
endif()
foreach(header glm/glm.hpp spdlog/spdlog.h fmt/format.h)
  if(NOT EXISTS ${BRICKWAY_WEB_INCLUDE}/${header})
    message(FATAL_ERROR "${header} missing in ${BRICKWAY_WEB_INCLUDE}: rerun scripts/web_deps.sh")
  endif()
endforeach()
foreach(lib nlohmann_json::nlohmann_json glm::glm fmt::fmt spdlog::spdlog)
  add_library(${lib} INTERFACE IMPORTED)
  set_target_properties(${lib} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${BRICKWAY_WEB_INCLUDE})
endforeach()
set_target_properties(fmt::fmt PROPERTIES INTERFACE_COMPILE_DEFINITIONS FMT_HEADER_ONLY)
set_target_properties(spdlog::spdlog PROPERTIES
  INTERFACE_COMPILE_DEFINITIONS SPDLOG_HEADER_ONLY
  INTERFACE_LINK_LIBRARIES fmt::fmt)

# The UI font is inside the wasm, so the page downloads it before the first
# frame: web.sh cuts it to the characters the game can show
# (BRICKWAY_WEB_UI_FONT), about a twentieth of the whole font.
if(DEFINED ENV{BRICKWAY_WEB_UI_FONT} AND EXISTS "$ENV{BRICKWAY_WEB_UI_FONT}")
  set(BRICKWAY_UI_FONT "$ENV{BRICKWAY_WEB_UI_FONT}" CACHE FILEPATH "the UI font (cut for the page by web.sh)" FORCE)
endif()
