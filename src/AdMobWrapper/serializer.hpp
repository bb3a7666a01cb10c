#pragma once
// Turns the settings record into the packaged file and back.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "AdMobWrapper/admob_data.hpp"
#include "AdMobWrapper/nrbf.hpp"

namespace AdMobWrapper {

/// Loads a packaged resource by name as raw bytes; empty when there is none.
using ResourceLoader = std::function<std::optional<std::vector<std::uint8_t>>(std::string_view name)>;

/// Name of the packaged settings resource.
inline constexpr std::string_view kSettingsResource = "adMobSerializedData";
/// Where the settings tool writes, relative to the application's data folder.
inline constexpr std::string_view kSettingsFile = "AdMobWrapper/Resources/adMobSerializedData.bytes";

class Serializer {
 public:
  static std::vector<std::uint8_t> SerializeData(const AdMobData& data);
  static nrbf::Result<AdMobData> BytesToSettings(std::span<const std::uint8_t> data);

  /// Writes `data` to `dataFolder`/kSettingsFile, replacing the file as a whole (a crash
  /// halfway leaves the old file). False, with the reason in `error`, when it cannot.
  static bool SaveSettings(const AdMobData& data, const std::filesystem::path& dataFolder, std::string* error = nullptr);
  /// Reads the packaged resource and decodes it; empty, with the reason in `error`, when
  /// the resource is missing or is not a settings stream.
  static std::optional<AdMobData> LoadSettings(const ResourceLoader& load, std::string* error = nullptr);

  /// A loader over a folder: `name` is looked for as folder/name, then folder/name.bytes.
  static ResourceLoader FolderLoader(std::filesystem::path folder);
  /// Whole file as bytes; empty when it cannot be read.
  static std::optional<std::vector<std::uint8_t>> ReadFile(const std::filesystem::path& path);
  /// Writes through a temporary file and a rename, so readers never see half a file.
  static bool WriteFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes, std::string* error = nullptr);
};

}  // namespace AdMobWrapper
