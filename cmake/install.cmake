# cmake --install BUILD --prefix PREFIX: the program in bin/ (games/ with -DTM_INSTALL_GAMES=ON, as
# Debian puts games) and the game library it loads in lib/tilematch/, its assets in
# share/tilematch/assets (where it finds them from its own location or the XDG data folders), the
# desktop entry, icon and AppStream metainfo in the places desktops and software centres read, and
# the manual page.
include(GNUInstallDirs)

# The desktop id (engine/platform/app_identity.hpp holds the same) and the id the store lists the
# game under (DeviceInfo's default application id), which the metainfo gives as an alias.
set(TM_APP_ID org.tilematch.TileMatch)
set(TM_STORE_ID org.tilematch.game)
set(TM_DESKTOP_DIR ${PROJECT_SOURCE_DIR}/assets/desktop)
option(TM_INSTALL_GAMES "Install the program in games/ rather than bin/" OFF)
set(TM_PROGRAM_DIR ${CMAKE_INSTALL_BINDIR})
if(TM_INSTALL_GAMES)
  set(TM_PROGRAM_DIR games)
endif()

if(TARGET tilematch)
  install(TARGETS tilematch RUNTIME DESTINATION ${TM_PROGRAM_DIR})
  # The game library, where the start-up program looks for it (TM_GAME_LIBRARY_DIR from bin/).
  install(TARGETS tilematch-game LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/tilematch)
endif()

# The network's helper program, where the game looks for it from its bin folder.
if(TARGET tilematch-fetch)
  install(TARGETS tilematch-fetch RUNTIME DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/tilematch)
endif()

# The desktop files have places of their own (the icon stays too: the window shows it); notes, the
# settings tool's JSON and the sample promotion server's feeds and pictures are not game data.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/assets/
  DESTINATION ${CMAKE_INSTALL_DATADIR}/tilematch/assets
  PATTERN "crosspromo/server" EXCLUDE
  PATTERN "crosspromo/server-art" EXCLUDE
  PATTERN "*.desktop" EXCLUDE
  PATTERN "*.metainfo.xml.in" EXCLUDE
  PATTERN "*.md" EXCLUDE
  PATTERN "adMobSerializedData.json" EXCLUDE)
configure_file(${PROJECT_SOURCE_DIR}/doc/tilematch.6.in ${PROJECT_BINARY_DIR}/tilematch.6 @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/tilematch.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)

install(FILES ${TM_DESKTOP_DIR}/${TM_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${TM_DESKTOP_DIR}/${TM_APP_ID}.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
# The PNG sizes, drawn from the SVG at build time (tools/icon-png), for desktops that take no SVG.
if(TARGET desktop-icons)
  foreach(size ${TM_ICON_SIZES})
    install(FILES ${PROJECT_BINARY_DIR}/icons/hicolor/${size}x${size}/apps/${TM_APP_ID}.png
      DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
  endforeach()
endif()
configure_file(${TM_DESKTOP_DIR}/${TM_APP_ID}.metainfo.xml.in ${PROJECT_BINARY_DIR}/${TM_APP_ID}.metainfo.xml @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/${TM_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
