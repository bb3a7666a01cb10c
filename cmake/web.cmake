# The browser build (emcc): the libraries come from scripts/web-deps.sh's prefix (TM_WEB_DEPS),
# linked by path. emcc reads "-lSDL2", "-lSDL2_mixer" and friends as requests for its own
# downloaded ports, so the pkg-config link lines cannot be used as they are.
set(TM_WEB_DEPS "" CACHE PATH "Prefix of the browser build's libraries (scripts/web-deps.sh)")
if(NOT TM_WEB_DEPS OR NOT EXISTS ${TM_WEB_DEPS}/lib/libSDL2.a)
  message(FATAL_ERROR "TM_WEB_DEPS must name the prefix scripts/web-deps.sh built")
endif()

set(CMAKE_POSITION_INDEPENDENT_CODE OFF)
# Debian's emcc runs its JavaScript tools with node, which finds their modules (acorn) only here.
set(CMAKE_CXX_LINKER_LAUNCHER env NODE_PATH=/usr/share/nodejs)

set(_tm_inc ${TM_WEB_DEPS}/include)
set(_tm_lib ${TM_WEB_DEPS}/lib)
# What each pkg-config module of the desktop build is here: include folders, then archives, each
# list written with commas.
set(_tm_mod_sdl2 "${_tm_inc},${_tm_inc}/SDL2" "${_tm_lib}/libSDL2.a")
set(_tm_mod_SDL2_image "${_tm_inc}/SDL2" "${_tm_lib}/libSDL2_image.a,${_tm_lib}/libpng16.a,${_tm_lib}/libz.a")
set(_tm_mod_SDL2_ttf "${_tm_inc}/SDL2,${_tm_inc}/freetype2,${_tm_inc}/harfbuzz"
    "${_tm_lib}/libSDL2_ttf.a,${_tm_lib}/libharfbuzz.a,${_tm_lib}/libfreetype.a,${_tm_lib}/libpng16.a,${_tm_lib}/libz.a")
set(_tm_mod_SDL2_mixer "${_tm_inc}/SDL2" "${_tm_lib}/libSDL2_mixer.a")
set(_tm_mod_sqlite3 "${_tm_inc}" "${_tm_lib}/libsqlite3.a")
set(_tm_mod_libpng "${_tm_inc}" "${_tm_lib}/libpng16.a,${_tm_lib}/libz.a")
set(_tm_mod_libjpeg "${_tm_inc}" "${_tm_lib}/libjpeg.a")
set(_tm_mod_pugixml "${_tm_inc}" "${_tm_lib}/libpugixml.a")

# pkg_check_modules(PREFIX REQUIRED IMPORTED_TARGET mod...) of the subsystems' CMake files, answered
# from the prefix above: the same PkgConfig::PREFIX target, with archives in link order.
function(pkg_check_modules prefix)
  set(incs "")
  set(libs "")
  foreach(arg ${ARGN})
    if(arg STREQUAL "REQUIRED" OR arg STREQUAL "IMPORTED_TARGET" OR arg STREQUAL "QUIET")
      continue()
    endif()
    if(NOT DEFINED _tm_mod_${arg})
      message(FATAL_ERROR "the browser build has no library for ${arg}")
    endif()
    list(GET _tm_mod_${arg} 0 i)
    list(GET _tm_mod_${arg} 1 l)
    string(REPLACE "," ";" i "${i}")
    string(REPLACE "," ";" l "${l}")
    list(APPEND incs ${i})
    list(APPEND libs ${l})
  endforeach()
  # An archive named by two modules goes last, after everything that needs it.
  list(REVERSE libs)
  list(REMOVE_DUPLICATES libs)
  list(REVERSE libs)
  if(NOT TARGET PkgConfig::${prefix})
    add_library(PkgConfig::${prefix} INTERFACE IMPORTED GLOBAL)
    set_target_properties(PkgConfig::${prefix} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${incs}"
                                                           INTERFACE_LINK_LIBRARIES "${libs}")
  endif()
  set(${prefix}_FOUND TRUE PARENT_SCOPE)
endfunction()
