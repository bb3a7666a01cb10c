#pragma once
// Who the game is on the desktop: one reverse-DNS id for its desktop entry, metainfo, icon,
// window class and data folder. The ids the store and the maker's server know the game by are
// settings of their own (DeviceInfo's application id, the cross-promotion bundle id).

namespace engine::platform {

/// The desktop id; cmake/install.cmake names the installed files after the same string.
inline constexpr const char* kDesktopAppId = "org.tilematch.TileMatch";

/// The data folder's name before it followed the desktop id; adopted on the first start.
inline constexpr const char* kOldDataFolderName = "tilematch";

}  // namespace engine::platform
