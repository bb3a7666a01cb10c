# cmake --install BUILD --prefix PREFIX: the program in bin/ and the game library it loads in
# lib/tilematch/, its assets in share/tilematch/assets
# (where it finds them from its own location or the XDG data folders), and the desktop entry,
# icon and AppStream metainfo in the places desktops and software centres read.
include(GNUInstallDirs)

set(TM_APP_ID com.example.tilematch)
set(TM_DESKTOP_DIR ${PROJECT_SOURCE_DIR}/assets/desktop)

if(TARGET tilematch)
  install(TARGETS tilematch RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  # The game library, where the start-up program looks for it (TM_GAME_LIBRARY_DIR from bin/).
  install(TARGETS tilematch-game LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/tilematch)
endif()

# The network's helper program, where the game looks for it from its bin folder.
if(TARGET tilematch-fetch)
  install(TARGETS tilematch-fetch RUNTIME DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/tilematch)
endif()

# The desktop files have places of their own; notes and the settings tool's JSON are not game data.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/assets/
  DESTINATION ${CMAKE_INSTALL_DATADIR}/tilematch/assets
  PATTERN desktop EXCLUDE
  PATTERN "*.md" EXCLUDE
  PATTERN "adMobSerializedData.json" EXCLUDE)

install(FILES ${TM_DESKTOP_DIR}/${TM_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${TM_DESKTOP_DIR}/${TM_APP_ID}.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
configure_file(${TM_DESKTOP_DIR}/${TM_APP_ID}.metainfo.xml.in ${PROJECT_BINARY_DIR}/${TM_APP_ID}.metainfo.xml @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/${TM_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
