#pragma once
// Facts about the device the game runs on: its language, the platform, and who the game is.
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace engine::platform {

/// Every device-language name the platform reports, in the platform's own order, English
/// names without spaces ("English", "Russian", "SerboCroatian", "ChineseSimplified", ...).
/// A language outside this list is reported as "Unknown".
std::span<const std::string_view> DeviceLanguageNames();

/// The device language for one locale string such as "ru_RU.UTF-8", "de_DE@euro" or "pt_BR".
/// "C" and "POSIX" (no language chosen) count as English; an unlisted language is "Unknown".
std::string LanguageFromLocale(std::string_view locale);

/// Looks up an environment variable; null when unset.
using EnvLookup = std::function<const char*(const char* name)>;

/// The device language from the locale the user chose for messages: the first non-empty of
/// LC_ALL, LC_MESSAGES and LANG; English when none is set.
std::string LanguageFromEnvironment(const EnvLookup& env);

class DeviceInfo {
 public:
  /// Values that the game's settings or the command line give instead of the platform's.
  /// The publisher name goes into store links as it is, so the default has no space.
  struct Settings {
    std::optional<std::string> language;  ///< a listed name or a locale such as "ru"
    std::optional<std::string> applicationId;
    std::optional<std::string> publisherName;
  };

  /// The ids the store knows the game and its maker by (store links); the desktop's own id is
  /// kDesktopAppId.
  static constexpr std::string_view kDefaultApplicationId = "org.tilematch.game";
  static constexpr std::string_view kDefaultPublisherName = "TilematchStudio";

  /// Reads the process environment for the language.
  static DeviceInfo Detect(const Settings& settings = {});
  static DeviceInfo Detect(const Settings& settings, const EnvLookup& env);

  /// One of DeviceLanguageNames().
  const std::string& Language() const { return language_; }
  /// "Linux", "Android", "iOS", "Windows", "macOS" or "Unknown": what this build runs on.
  const std::string& Platform() const { return platform_; }
  const std::string& ApplicationId() const { return applicationId_; }
  const std::string& PublisherName() const { return publisherName_; }

  /// Forces the device language (the command line's choice): a listed name, matched without
  /// regard to case, or a locale such as "ru" or "pt_BR". Anything else is refused with false,
  /// and the language stays as it was.
  bool ForceLanguage(std::string_view nameOrLocale);

 private:
  std::string language_;
  std::string platform_;
  std::string applicationId_;
  std::string publisherName_;
};

}  // namespace engine::platform
