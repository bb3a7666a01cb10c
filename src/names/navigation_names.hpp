#pragma once
// The names the game's navigation knows its screens and layers by (engine::Navigation). They are
// also what the state dump writes and what a bug report reads.
#include <string_view>

namespace names::nav {

// Screens.
inline constexpr std::string_view Home = "Home";
inline constexpr std::string_view LevelSelect = "LevelSelect";
inline constexpr std::string_view Play = "Play";

// Layers.
inline constexpr std::string_view Settings = "Settings";
inline constexpr std::string_view Pause = "Pause";
inline constexpr std::string_view Win = "Win";
inline constexpr std::string_view Lose = "Lose";
inline constexpr std::string_view Tip = "Tip";
inline constexpr std::string_view QuitGame = "QuitGame";
inline constexpr std::string_view Rate = "Rate";
inline constexpr std::string_view MoreGames = "MoreGames";
inline constexpr std::string_view Push = "Push";
inline constexpr std::string_view About = "About";
inline constexpr std::string_view Ad = "Ad";

}  // namespace names::nav
