// admob-settings: writes the packaged ads settings file from JSON, and shows one as JSON.
//   admob-settings save FOLDER  < settings.json   FOLDER/AdMobWrapper/Resources/adMobSerializedData.bytes
//   admob-settings write FILE   < settings.json
//   admob-settings dump FILE    > settings.json
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "AdMobWrapper/admob_wrapper_class.hpp"
#include "AdMobWrapper/serializer.hpp"
#include "engine/engine.hpp"
#include "SettingsJson.hpp"

namespace {

int Usage() {
  std::fputs("usage: admob-settings save FOLDER (JSON record on standard input; writes the file the\n"
             "                                 game packages, below FOLDER, its assets folder)\n"
             "       admob-settings write FILE  (JSON record on standard input)\n"
             "       admob-settings dump FILE   (prints the record as JSON)\n",
             stderr);
  return 2;
}

std::optional<AdMobWrapper::AdMobData> ReadJson() {
  // In blocks: a settings file may hold megabytes of text.
  std::string text;
  char block[1 << 16];
  for (std::size_t n; (n = std::fread(block, 1, sizeof block, stdin)) > 0;) text.append(block, n);
  auto parsed = admob_settings::ParseSettingsJson(text);
  if (const auto* e = std::get_if<admob_settings::JsonError>(&parsed)) {
    std::fprintf(stderr, "admob-settings: standard input:%zu:%zu: %s\n", e->line, e->column, e->message.c_str());
    return std::nullopt;
  }
  return std::get<AdMobWrapper::AdMobData>(std::move(parsed));
}

// The way the game's own code saves its settings: the record goes to the data folder's place.
int Save(const std::string& folder) {
  auto data = ReadJson();
  if (!data) return 1;
  // The wrapper's settings belong to a run; the tool's run holds nothing else.
  engine::Engine run;
  AdMobWrapper::AdMobWrapperClass::Services services;
  services.dataFolder = folder;
  AdMobWrapper::AdMobWrapperClass::Configure(std::move(services));
  AdMobWrapper::AdMobWrapperClass::adMobData() = std::move(data);
  // SaveDataToFile has already logged why when it fails.
  return AdMobWrapper::AdMobWrapperClass::SaveDataToFile() ? 0 : 1;
}

int Write(const std::string& path) {
  auto data = ReadJson();
  if (!data) return 1;
  std::string why;
  const auto bytes = AdMobWrapper::Serializer::SerializeData(*data);
  if (!AdMobWrapper::Serializer::WriteFile(path, bytes, &why)) {
    std::fprintf(stderr, "admob-settings: %s\n", why.c_str());
    return 1;
  }
  return 0;
}

int Dump(const std::string& path) {
  auto bytes = AdMobWrapper::Serializer::ReadFile(path);
  if (!bytes) {
    std::fprintf(stderr, "admob-settings: %s: cannot read the file\n", path.c_str());
    return 1;
  }
  auto result = AdMobWrapper::Serializer::BytesToSettings(*bytes);
  if (!result) {
    std::fprintf(stderr, "admob-settings: %s: %s\n", path.c_str(), result.error().Message().c_str());
    return 1;
  }
  std::fputs(admob_settings::SettingsToJson(result.value()).c_str(), stdout);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return Usage();
  const std::string_view command = argv[1];
  if (command == "save") return Save(argv[2]);
  if (command == "write") return Write(argv[2]);
  if (command == "dump") return Dump(argv[2]);
  return Usage();
}
