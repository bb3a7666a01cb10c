# The page: one statically linked program (no start-up program, no dlopen) with its assets packed
# beside it: build/web/app/tilematch.html, .js, .wasm and .data.
add_executable(tilematch main.cpp windowed.cpp network.cpp web/web_main.cpp)
target_link_libraries(tilematch PRIVATE
  tm_app_prelude tm_app_options tm_engine tm_engine_platform tm_engine_sqlite tm_game_flow_restore tm_engine_sdl
  tm_scenes tm_bot tm_AdMobWrapper tm_Localisation tm_startup tm_engine_http tm_crosspromo)
target_compile_definitions(tilematch PRIVATE TM_VERSION="${PROJECT_VERSION}")
set_target_properties(tilematch PROPERTIES SUFFIX ".html")

# The packaged assets: the game's own, and the Latin face as a subset of what the game's texts
# use (the other scripts' subsets, the emoji's and the full faces stay on the host, fetched when
# a text or picture needs them).
# Debian's python3, which has Debian's fontTools (not a python of the user's own first on PATH).
find_program(TM_FONT_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)
# The page's sounds are packed as Ogg Vorbis, made from the WAV sources (Debian's vorbis-tools).
find_program(TM_OGGENC oggenc REQUIRED)
set(stage ${CMAKE_CURRENT_BINARY_DIR}/stage)
file(GLOB_RECURSE asset_files CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/assets/*)
add_custom_command(
  OUTPUT ${stage}/.staged
  COMMAND ${TM_FONT_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/web/stage_assets.py ${PROJECT_SOURCE_DIR} ${stage}
          ${CMAKE_CURRENT_BINARY_DIR}/fonts ${TM_OGGENC}
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/web/stage_assets.py ${asset_files}
  COMMENT "Packing the page's assets and font subsets")
add_custom_target(tilematch_web_assets DEPENDS ${stage}/.staged)
add_dependencies(tilematch tilematch_web_assets)

set(web_dir ${CMAKE_CURRENT_SOURCE_DIR}/web)
target_link_options(tilematch PRIVATE
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864
  -sFORCE_FILESYSTEM=1 -lidbfs.js -sEXIT_RUNTIME=0
  -sEXPORTED_FUNCTIONS=_main,_malloc,_free
  -sEXPORTED_RUNTIME_METHODS=FS,IDBFS,callMain,UTF8ToString,stringToUTF8,lengthBytesUTF8
  "SHELL:--js-library ${CMAKE_CURRENT_SOURCE_DIR}/web/library.js"
  -sMINIFY_HTML=0 "SHELL:--shell-file ${web_dir}/shell.html" "SHELL:--pre-js ${web_dir}/pre.js"
  "SHELL:--preload-file ${stage}/assets@/assets")
set_property(TARGET tilematch APPEND PROPERTY LINK_DEPENDS ${web_dir}/shell.html ${web_dir}/pre.js ${web_dir}/library.js ${stage}/.staged)

# The installable, offline app: icons, favicon, manifest and a service worker naming this build's
# files, made beside the page once it is linked (Debian's librsvg2-bin draws the icons).
find_program(TM_RSVG rsvg-convert REQUIRED)
add_custom_command(TARGET tilematch POST_BUILD
  COMMAND ${TM_FONT_PYTHON} ${web_dir}/offline.py ${CMAKE_CURRENT_BINARY_DIR}
          ${PROJECT_SOURCE_DIR}/assets/desktop/org.tilematch.TileMatch.svg ${web_dir}/sw.js ${TM_RSVG}
  COMMENT "Making the page an installable app that plays offline")
set_property(TARGET tilematch APPEND PROPERTY LINK_DEPENDS ${web_dir}/offline.py ${web_dir}/sw.js)
# Then every file of the page, the app's own included, gets a .br and a .gz copy beside it, for hosts that send them to the
# browsers that accept them (Debian's python3-brotli).
add_custom_command(TARGET tilematch POST_BUILD
  COMMAND ${TM_FONT_PYTHON} ${web_dir}/compress_page.py $<TARGET_FILE_DIR:tilematch>
  COMMENT "Compressing the page's files")
set_property(TARGET tilematch APPEND PROPERTY LINK_DEPENDS ${web_dir}/compress_page.py)
