# The web build, configured with emcmake (see web/README.md and `make web`): the game
# alone, as WebAssembly with WebGL 2, for a page. SDL2 and Bullet come built for the
# web from build-web-deps/; the tests and tools stay with the desktop build.

# WebGL comes with the page: nothing to link for OpenGL.
add_library(OpenGL::GL INTERFACE IMPORTED)

# Exceptions as the desktop has them; symmetric transfer between coroutines needs
# wasm tail calls. The C++ library's coroutines under their C++20 names.
add_compile_options(-fexceptions -mtail-call -Wno-deprecated-experimental-coroutine)
add_link_options(-fexceptions -mtail-call)
include_directories(BEFORE SYSTEM ${CMAKE_SOURCE_DIR}/web/include)
# SDL2, Bullet and the header-only libraries built or copied by web/build-deps.sh.
set(STOMPEDE_WEB_DEPS "${CMAKE_SOURCE_DIR}/build-web-deps" CACHE PATH "web/build-deps.sh's folder")
include_directories(SYSTEM ${STOMPEDE_WEB_DEPS}/prefix/include)

set(STOMPEDE_WEB_LINK
  -sENVIRONMENT=web
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB
  -sFORCE_FILESYSTEM=1
  -sEXPORTED_RUNTIME_METHODS=[FS,IDBFS,addRunDependency,removeRunDependency,ccall]
  -lidbfs.js
  "SHELL:--js-library ${CMAKE_SOURCE_DIR}/web/library_stompede.js"
  # The content files and the two fonts, at the paths the game reads them from.
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/content/tuning.json@/content/tuning.json"
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/content/gold_patterns.json@/content/gold_patterns.json"
  "SHELL:--preload-file /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf@/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
  "SHELL:--preload-file /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf@/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf")

# The page's program: app/stompede.cpp linked to stompede.js, .wasm and .data (the
# packed files); web/package.sh lays them out with the page in build-web/.
function(stompede_web_program)
  add_executable(stompede ${CMAKE_SOURCE_DIR}/app/stompede.cpp)
  target_link_libraries(stompede PRIVATE stompede_game)
  set_target_properties(stompede PROPERTIES SUFFIX ".js")
  target_link_options(stompede PRIVATE ${STOMPEDE_WEB_LINK})
  set_property(TARGET stompede APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/web/library_stompede.js
    ${CMAKE_SOURCE_DIR}/content/tuning.json ${CMAKE_SOURCE_DIR}/content/gold_patterns.json)
endfunction()
