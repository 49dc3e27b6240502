# The browser build (Emscripten): build/web/ gets index.html, pulpline.js, pulpline.wasm and
# pulpline.data (the baked font atlas and the game's assets), and CTest gets the browser test (label
# "web"). Nothing is downloaded at build time or when the page runs.

# Debian's Emscripten runs Node at link time with Debian's acorn, which Node finds through NODE_PATH.
set(PULPLINE_WEB_LINK_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)

# The toolchain's libc++ warns about its own experimental coroutines; our code has no say in it.
target_compile_options(pulpline_warnings INTERFACE -Wno-deprecated-experimental-coroutine)

# Browser glue of the window backend (touch, canvas size, storage, analytics on the console, sound
# and haptics). Sound is the desktop's OpenAL streaming on Emscripten's OpenAL over Web Audio.
file(GLOB WEB_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/backend/web/*.cpp)
list(FILTER WEB_SOURCES EXCLUDE REGEX ".*/bake_font\\.cpp$")
target_sources(pulpline_gl PRIVATE ${WEB_SOURCES} ${CMAKE_SOURCE_DIR}/backend/audio/openal_audio_backend.cpp)

set(PULPLINE_WEB_PACKAGE ${CMAKE_BINARY_DIR}/package)  # becomes pulpline.data, mounted at /

# The font atlas is baked at build time by the game's own font code, run under Node: the page loads
# half a megabyte instead of 1.4 MB of font faces and bakes nothing when it starts.
add_executable(pulpline_bake_font ${CMAKE_SOURCE_DIR}/backend/web/bake_font.cpp
                                  ${CMAKE_SOURCE_DIR}/backend/gl/font.cpp ${CMAKE_SOURCE_DIR}/backend/gl/font_bake.cpp
                                  ${CMAKE_SOURCE_DIR}/engine/io/bounded_read.cpp
                                  ${CMAKE_SOURCE_DIR}/engine/io/atomic_write.cpp)
target_include_directories(pulpline_bake_font PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(pulpline_bake_font PRIVATE pulpline_warnings pulpline_third_party)
# One file: this Emscripten would fetch() a separate .wasm by its path, which Node 18+ refuses.
target_link_options(pulpline_bake_font PRIVATE -sNODERAWFS=1 -sENVIRONMENT=node -sALLOW_MEMORY_GROWTH=1 -sSINGLE_FILE=1)
set_target_properties(pulpline_bake_font PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools
                                                    CXX_LINKER_LAUNCHER "${PULPLINE_WEB_LINK_LAUNCHER}")

set(PULPLINE_FONT_DIR /usr/share/fonts/truetype/dejavu)
# The interface's bold text is the rounded display face, as on the desktop; DejaVu fills its gaps.
set(PULPLINE_DISPLAY_FONT /usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf)
set(PULPLINE_ATLAS ${PULPLINE_WEB_PACKAGE}/fonts/pulpline-font.atlas)
add_custom_command(
  OUTPUT ${PULPLINE_ATLAS}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PULPLINE_WEB_PACKAGE}/fonts
  COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:pulpline_bake_font> ${PULPLINE_FONT_DIR}/DejaVuSans.ttf
          ${PULPLINE_DISPLAY_FONT} ${PULPLINE_ATLAS} ${PULPLINE_FONT_DIR}/DejaVuSans-Bold.ttf
  DEPENDS pulpline_bake_font ${PULPLINE_FONT_DIR}/DejaVuSans.ttf ${PULPLINE_FONT_DIR}/DejaVuSans-Bold.ttf
          ${PULPLINE_DISPLAY_FONT}
  COMMENT "Baking the font atlas"
  VERBATIM)

add_custom_target(pulpline_web_page DEPENDS ${PULPLINE_ATLAS})

add_executable(pulpline ${CMAKE_SOURCE_DIR}/app/web/web_main.cpp)
target_link_libraries(pulpline PRIVATE pulpline_app)
add_dependencies(pulpline pulpline_web_page)
set(PULPLINE_WEB_LINK
    -sUSE_GLFW=3 -sMAX_WEBGL_VERSION=2 -sMIN_WEBGL_VERSION=2 -sALLOW_MEMORY_GROWTH=1 -sENVIRONMENT=web -sMALLOC=emmalloc
    -lopenal -lidbfs.js "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/backend/web/storage_pre.js"
    -sEXPORTED_RUNTIME_METHODS=ccall,callMain "SHELL:--preload-file ${PULPLINE_WEB_PACKAGE}/fonts@/fonts")
set(PULPLINE_WEB_LINK_DEPENDS ${PULPLINE_ATLAS} ${CMAKE_SOURCE_DIR}/backend/web/storage_pre.js)
if(EXISTS ${CMAKE_SOURCE_DIR}/assets)
  file(GLOB_RECURSE PULPLINE_ASSET_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/*)
  list(APPEND PULPLINE_WEB_LINK "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets@/assets")
  list(APPEND PULPLINE_WEB_LINK_DEPENDS ${PULPLINE_ASSET_FILES})
endif()
target_link_options(pulpline PRIVATE ${PULPLINE_WEB_LINK})
set_target_properties(pulpline PROPERTIES CXX_LINKER_LAUNCHER "${PULPLINE_WEB_LINK_LAUNCHER}")
set_property(TARGET pulpline APPEND PROPERTY LINK_DEPENDS ${PULPLINE_WEB_LINK_DEPENDS})

# The hand-written page (Emscripten's own shell needs an HTML minifier Debian lacks), told the sizes of
# the wasm and the data file once they are linked.
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/index.html
  COMMAND ${CMAKE_COMMAND} -DSRC=${CMAKE_SOURCE_DIR}/web/index.html -DOUT=${CMAKE_BINARY_DIR}/index.html
          -DWASM=${CMAKE_BINARY_DIR}/pulpline.wasm -DDATA=${CMAKE_BINARY_DIR}/pulpline.data
          -P ${CMAKE_SOURCE_DIR}/cmake/web_index.cmake
  DEPENDS ${CMAKE_SOURCE_DIR}/web/index.html ${CMAKE_SOURCE_DIR}/cmake/web_index.cmake pulpline
  VERBATIM)
add_custom_target(pulpline_web_index ALL DEPENDS ${CMAKE_BINARY_DIR}/index.html)

# What makes the page installable: its manifest, its offline copy (the service worker) and its icons,
# drawn at build time in the game's look.
set(PULPLINE_WEB_SHELL ${CMAKE_BINARY_DIR}/manifest.webmanifest ${CMAKE_BINARY_DIR}/sw.js
                       ${CMAKE_BINARY_DIR}/icon-192.png ${CMAKE_BINARY_DIR}/icon-512.png)
add_custom_command(
  OUTPUT ${PULPLINE_WEB_SHELL}
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/web/manifest.webmanifest ${CMAKE_SOURCE_DIR}/web/sw.js
          ${CMAKE_BINARY_DIR}
  COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} ${CMAKE_SOURCE_DIR}/web/make_icons.mjs ${CMAKE_BINARY_DIR}
  DEPENDS ${CMAKE_SOURCE_DIR}/web/manifest.webmanifest ${CMAKE_SOURCE_DIR}/web/sw.js
          ${CMAKE_SOURCE_DIR}/web/make_icons.mjs
  COMMENT "The page's manifest, service worker and icons"
  VERBATIM)
add_custom_target(pulpline_web_shell ALL DEPENDS ${PULPLINE_WEB_SHELL})

# The compressed bodies the server sends, made once here (brotli by Node, gzip by zopfli) rather than
# by the server: web/sizes.mjs reports them as what goes over the wire.
set(PULPLINE_WEB_COMPRESSED index.html pulpline.js pulpline.wasm pulpline.data sw.js manifest.webmanifest)
set(PULPLINE_WEB_BODIES)
foreach(name ${PULPLINE_WEB_COMPRESSED})
  list(APPEND PULPLINE_WEB_BODIES ${CMAKE_BINARY_DIR}/${name}.br ${CMAKE_BINARY_DIR}/${name}.gz)
endforeach()
add_custom_command(
  OUTPUT ${PULPLINE_WEB_BODIES}
  COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} ${CMAKE_SOURCE_DIR}/web/precompress.mjs ${CMAKE_BINARY_DIR}
  DEPENDS ${CMAKE_BINARY_DIR}/index.html ${PULPLINE_WEB_SHELL} pulpline ${CMAKE_SOURCE_DIR}/web/precompress.mjs
          ${CMAKE_SOURCE_DIR}/web/serve.mjs
  COMMENT "Compressing the page's files (brotli, zopfli)"
  VERBATIM)
add_custom_target(pulpline_web_compressed ALL DEPENDS ${PULPLINE_WEB_BODIES})

# The browser test (web/browser_test.mjs): Node + puppeteer-core driving Debian's Chromium headless.
# scripts/setup --web installs both.
enable_testing()
add_test(NAME web.browser
         COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} ${CMAKE_SOURCE_DIR}/web/browser_test.mjs
                 --root ${CMAKE_BINARY_DIR} --out ${CMAKE_BINARY_DIR}/test-output)
set_tests_properties(web.browser PROPERTIES LABELS web TIMEOUT 1500)
