# What the browser build links, made inside the build folder (<build>/deps/) so nothing
# third-party is kept in the repository and the machine stays as it is:
#  - Box2D compiled to WebAssembly from Debian's source package (built once, then reused);
#  - nlohmann-json, header only, through a folder that holds just its headers (the
#    system include folder must never be seen by emscripten).
if(NOT EMSCRIPTEN)
  message(FATAL_ERROR "QUILLFEN_WEB needs emscripten: configure with `emcmake cmake ... -DQUILLFEN_WEB=ON`")
endif()

# Debian's emscripten finds its JavaScript tools (acorn) only through NODE_PATH; every
# compile and link gets it, so a plain `cmake --build` works from any shell.
if(NOT DEFINED ENV{NODE_PATH})
  set(ENV{NODE_PATH} /usr/share/nodejs)
endif()
set(QUILLFEN_NODE_ENV ${CMAKE_COMMAND} -E env NODE_PATH=$ENV{NODE_PATH})
set(CMAKE_C_COMPILER_LAUNCHER ${QUILLFEN_NODE_ENV})
set(CMAKE_CXX_COMPILER_LAUNCHER ${QUILLFEN_NODE_ENV})
set(CMAKE_CXX_LINKER_LAUNCHER ${QUILLFEN_NODE_ENV})

set(QUILLFEN_WEB_DEPS ${CMAKE_BINARY_DIR}/deps)
execute_process(COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/fetch_box2d.sh ${QUILLFEN_WEB_DEPS}
                RESULT_VARIABLE box2d_result)
if(NOT box2d_result EQUAL 0)
  message(FATAL_ERROR "Box2D for WebAssembly could not be built (see the messages above)")
endif()
set(box2d_DIR ${QUILLFEN_WEB_DEPS}/box2d/lib/cmake/box2d CACHE PATH "Box2D built for WebAssembly" FORCE)

find_path(QUILLFEN_JSON_INCLUDE nlohmann/json.hpp PATHS /usr/include NO_DEFAULT_PATH
          NO_CMAKE_FIND_ROOT_PATH)
if(NOT QUILLFEN_JSON_INCLUDE)
  message(FATAL_ERROR "nlohmann/json.hpp not found: install nlohmann-json3-dev")
endif()
file(MAKE_DIRECTORY ${QUILLFEN_WEB_DEPS}/json/include)
file(CREATE_LINK ${QUILLFEN_JSON_INCLUDE}/nlohmann ${QUILLFEN_WEB_DEPS}/json/include/nlohmann SYMBOLIC)
file(WRITE ${QUILLFEN_WEB_DEPS}/json/nlohmann_jsonConfig.cmake
     "if(NOT TARGET nlohmann_json::nlohmann_json)\n"
     "  add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)\n"
     "  set_target_properties(nlohmann_json::nlohmann_json PROPERTIES\n"
     "    INTERFACE_INCLUDE_DIRECTORIES ${QUILLFEN_WEB_DEPS}/json/include)\n"
     "endif()\n")
set(nlohmann_json_DIR ${QUILLFEN_WEB_DEPS}/json CACHE PATH "nlohmann-json headers alone" FORCE)


# The game reports bad content by throwing; emscripten leaves exceptions off by default.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
