# Writes the page (index.html) with the sizes of the two large files it loads, so its loading bar can
# count their bytes as they arrive.
#   cmake -DSRC=web/index.html -DOUT=build/web/index.html -DWASM=... -DDATA=... -P cmake/web_index.cmake
file(SIZE ${WASM} wasm_bytes)
file(SIZE ${DATA} data_bytes)
file(READ ${SRC} page)
set(placeholder "/*@sizes*/{ wasm: 0, data: 0 }")
string(FIND "${page}" "${placeholder}" at)
if(at LESS 0)
  message(FATAL_ERROR "${SRC} lacks ${placeholder}")
endif()
string(REPLACE "${placeholder}" "{ wasm: ${wasm_bytes}, data: ${data_bytes} }" page "${page}")
file(WRITE ${OUT} "${page}")
