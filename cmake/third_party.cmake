# Links to the Debian include folders of the header-only libraries we use, so that
# nothing else from /usr/include leaks onto the include path (the browser build needs that).
set(PULPLINE_TP_DIR ${CMAKE_BINARY_DIR}/third_party_include)
file(MAKE_DIRECTORY ${PULPLINE_TP_DIR})
foreach(pair "nlohmann:/usr/include/nlohmann" "stb:/usr/include/stb")
  string(REPLACE ":" ";" parts ${pair})
  list(GET parts 0 name)
  list(GET parts 1 target)
  if(EXISTS ${target} AND NOT EXISTS ${PULPLINE_TP_DIR}/${name})
    file(CREATE_LINK ${target} ${PULPLINE_TP_DIR}/${name} SYMBOLIC)
  endif()
endforeach()
add_library(pulpline_third_party INTERFACE)
target_include_directories(pulpline_third_party SYSTEM INTERFACE ${PULPLINE_TP_DIR})
