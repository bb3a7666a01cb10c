#pragma once
// The texts of the player's language. Every text object in the scenes is authored with a key;
// the first lookup of the run detects the device language, loads its file (English when the
// language has none) and every later lookup is one map access.
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>

#include "Localisation/language_file.hpp"
#include "Localisation/languages.hpp"

namespace engine {
struct Services;
}

namespace Localisation {

/// What a missing key reads as.
inline constexpr std::string_view kUnknownString = "Unknown string";

/// The language for a platform language name: the member of that exact name; the two Chinese
/// variants are Chinese; any other name (Serbo-Croatian, or one we have never heard of) is
/// Unknown, which reads English.
Languages LanguageForDeviceName(std::string_view deviceName);

/// The resource path of a language's file.
std::string LanguageFilePath(Languages l);

/// One run's language: detected and loaded by the first lookup, kept for the rest of the run (a
/// change of device language counts from the next start). The engine's registry holds it, so two
/// engines in one process each have their own; main thread only, like every lookup.
struct LocalisationState {
  Languages CurrentLanguage = Languages::Undefined;
  std::unordered_map<std::string, std::string> Strings;
  /// The entries of the parsed file, in file order.
  LanguageFile LoadedLanguage;
  bool LanguageLoaded = false;
  /// A load failed in this run: later lookups answer at once with their keys, without reading
  /// the file again (a mended file counts from the next start).
  bool LanguageFailed = false;
  /// The file's text as read.
  std::optional<std::string> newbyLanguage;
  /// How many times a language file was parsed in this run.
  int parses = 0;
  /// The lines already logged: a broken file fails again at every lookup; saying why once is enough.
  std::set<std::string> said;
};

/// The texts of the run whose services are handed in. The fields read through the run's state.
class Localisation {
 public:
  /// The run's state, made on its first use.
  static LocalisationState& State(const engine::Services& services);

  static Languages CurrentLanguage(const engine::Services& services) { return State(services).CurrentLanguage; }
  static const std::unordered_map<std::string, std::string>& Strings(const engine::Services& services) {
    return State(services).Strings;
  }
  static const LanguageFile& LoadedLanguage(const engine::Services& services) { return State(services).LoadedLanguage; }
  static bool LanguageLoaded(const engine::Services& services) { return State(services).LanguageLoaded; }
  static bool LanguageFailed(const engine::Services& services) { return State(services).LanguageFailed; }
  static const std::optional<std::string>& newbyLanguage(const engine::Services& services) {
    return State(services).newbyLanguage;
  }

  /// Sets CurrentLanguage from the device language.
  static void DetectLanguage(const engine::Services& services);
  /// Detects, then loads the language's file (or English's). False when the file failed to load;
  /// LanguageLoaded stays false and LanguageFailed is set then.
  static bool LoadLanguage(const engine::Services& services);
  /// Loads first when nothing is loaded yet.
  static Languages GetCurrentLanguage(const engine::Services& services);
  /// The text for a key, "Unknown string" when the file has no such key; nullopt when no file
  /// could be loaded (the caller keeps its key as the text).
  static std::optional<std::string> TryGetString(const engine::Services& services, std::string_view key);
  /// As TryGetString, with the key itself when no file could be loaded.
  static std::string GetString(const engine::Services& services, std::string_view key);

  /// How many times a language file was parsed in this run.
  static int ParseCount(const engine::Services& services) { return State(services).parses; }
};

/// For texts that code sets: the key's text, or `fallback` (the English text) when no file loads
/// or the file lacks the key.
std::string TextOr(const engine::Services& services, std::string_view key, std::string_view fallback);
/// `pattern` with "{0}" replaced by `value` (numbers and times are formatted, not keyed).
std::string Format(std::string_view pattern, std::string_view value);

}  // namespace Localisation
