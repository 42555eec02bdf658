# nlohmann::json, header-only, from Debian's nlohmann-json3-dev: target
# quillet_nlohmann_json. The compiler sees only its own folder, through a
# symbolic link in the build tree: adding the build machine's whole
# /usr/include to the cross build would pull its C library headers in.
set(QUILLET_NLOHMANN_JSON_DIR /usr/include/nlohmann CACHE PATH
    "Folder holding nlohmann/json.hpp")
if(NOT EXISTS ${QUILLET_NLOHMANN_JSON_DIR}/json.hpp)
  message(FATAL_ERROR "no json.hpp in ${QUILLET_NLOHMANN_JSON_DIR}; scripts/setup.sh installs it")
endif()
set(QUILLET_NLOHMANN_INCLUDE ${CMAKE_BINARY_DIR}/nlohmann-include)
file(MAKE_DIRECTORY ${QUILLET_NLOHMANN_INCLUDE})
file(CREATE_LINK ${QUILLET_NLOHMANN_JSON_DIR} ${QUILLET_NLOHMANN_INCLUDE}/nlohmann
     SYMBOLIC)
add_library(quillet_nlohmann_json INTERFACE)
target_include_directories(quillet_nlohmann_json SYSTEM INTERFACE ${QUILLET_NLOHMANN_INCLUDE})
