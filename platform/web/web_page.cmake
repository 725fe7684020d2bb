# How the browser build links: WebGL 2 is the GLES 3.0 the renderer needs
# (glReadBuffer, glTexStorage2D and the rest of 3.0 exist only there), memory
# grows with the level instead of being reserved up front, and the assets are
# packed into one data file that the page loads beside the wasm and mounts at
# /assets. Every executable that links the engine gets these; on the web that
# is the game alone (no tests, benchmarks or tools are built).
target_link_options(bw_engine PUBLIC
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
  -sALLOW_MEMORY_GROWTH=1
  -sENVIRONMENT=web
  "SHELL:--preload-file ${PROJECT_SOURCE_DIR}/assets@/assets"
  -lidbfs.js "SHELL:--pre-js ${CMAKE_CURRENT_LIST_DIR}/progress.js"
  "SHELL:--js-library ${CMAKE_CURRENT_LIST_DIR}/device_library.js")
# The packed assets are an input of the link: a changed scene relinks.
file(GLOB_RECURSE BRICKWAY_WEB_ASSETS CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/assets/*)
set_property(TARGET bw_engine APPEND PROPERTY INTERFACE_LINK_DEPENDS ${BRICKWAY_WEB_ASSETS}
  ${CMAKE_CURRENT_LIST_DIR}/progress.js ${CMAKE_CURRENT_LIST_DIR}/device_library.js)

# clang, not g++, builds the web: quiet two of its warnings that say nothing
# here (libc++ 14 has coroutines only as std::experimental; typeid(*component)
# is meant to look at the object).
target_compile_options(brickway_warnings INTERFACE
  -Wno-deprecated-experimental-coroutine -Wno-potentially-evaluated-expression)

# The game's own code can be built for size (after the build type's -O3, so
# this one counts) and the link's wasm-opt pass shrink the module the same way:
# 70 KB less to download by brotli, but the game's work a frame about doubles,
# so the page is built for speed unless asked.
option(BRICKWAY_WEB_FOR_SIZE "build the page's game for size (-Oz)" OFF)
if(BRICKWAY_WEB_FOR_SIZE)
  target_compile_options(brickway_warnings INTERFACE -Oz)
  target_link_options(bw_engine PUBLIC -Oz)
endif()
