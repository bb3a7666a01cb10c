/*
 * Moves the settings record between memory and disk. Saving encodes it with the nrbf writer and
 * hands the bytes to WriteFile; loading asks a ResourceLoader, such as the one FolderLoader makes,
 * for the bytes and decodes them. A failed save or load leaves its reason in `error` when the
 * caller passed one.
 */
#include "AdMobWrapper/serializer.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

namespace AdMobWrapper {

std::vector<std::uint8_t> Serializer::SerializeData(const AdMobData& data) { return nrbf::Write(data); }

nrbf::Result<AdMobData> Serializer::BytesToSettings(std::span<const std::uint8_t> data) { return nrbf::Read(data); }

bool Serializer::SaveSettings(const AdMobData& data, const std::filesystem::path& dataFolder, std::string* error) {
  return WriteFile(dataFolder / kSettingsFile, SerializeData(data), error);
}

std::optional<AdMobData> Serializer::LoadSettings(const ResourceLoader& load, std::string* error) {
  std::optional<std::vector<std::uint8_t>> bytes;
  // An empty loader is reported like a missing resource.
  if (load) bytes = load(kSettingsResource);
  if (!bytes) {
    if (error) *error = "resource \"" + std::string(kSettingsResource) + "\" not found";
    return std::nullopt;
  }
  auto result = BytesToSettings(*bytes);
  if (!result) {
    if (error) *error = "resource \"" + std::string(kSettingsResource) + "\": " + result.error().Message();
    return std::nullopt;
  }
  return std::move(result).value();
}

ResourceLoader Serializer::FolderLoader(std::filesystem::path folder) {
  return [folder = std::move(folder)](std::string_view name) -> std::optional<std::vector<std::uint8_t>> {
    const std::filesystem::path plain = folder / std::filesystem::path(name);
    // An empty file counts as found; the name with ".bytes" appended is tried only when the plain
    // one cannot be read.
    if (auto bytes = ReadFile(plain)) return bytes;
    return ReadFile(plain.string() + ".bytes");
  };
}

std::optional<std::vector<std::uint8_t>> Serializer::ReadFile(const std::filesystem::path& path) {
  std::error_code ec;
  // Turns away folders as well as missing files, since some systems let fopen open a folder.
  if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return std::nullopt;
  std::vector<std::uint8_t> bytes;
  std::uint8_t buffer[16384];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
  const bool failed = std::ferror(f);
  std::fclose(f);
  if (failed) return std::nullopt;
  return bytes;
}

bool Serializer::WriteFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes, std::string* error) {
  auto fail = [&](std::string why) {
    if (error) *error = path.string() + ": " + why;
    return false;
  };
  std::error_code ec;
  if (path.has_parent_path()) {
    std::filesystem::create_directories(path.parent_path(), ec);
    if (ec) return fail(ec.message());
  }
  // The bytes go to a temporary file beside the target, which the rename then replaces, so a
  // failed write leaves the old settings as they were.
  const std::filesystem::path temp = path.string() + ".tmp";
  std::FILE* f = std::fopen(temp.c_str(), "wb");
  if (!f) return fail(std::strerror(errno));
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // Buffered bytes may be written out only at fclose, so its result counts as much as that of
  // fwrite.
  const bool closed = std::fclose(f) == 0;
  if (!written || !closed) {
    std::filesystem::remove(temp, ec);
    return fail("write failed");
  }
  std::filesystem::rename(temp, path, ec);
  if (ec) {
    // Copied first, because the remove below overwrites `ec`.
    const std::string why = ec.message();
    std::filesystem::remove(temp, ec);
    return fail(why);
  }
  return true;
}

}  // namespace AdMobWrapper
