// admob-settings: writes the packaged ads settings file from JSON, and shows one as JSON.
//   admob-settings write FILE   < settings.json
//   admob-settings dump FILE    > settings.json
#include <cstdio>
#include <iostream>
#include <iterator>
#include <string>
#include <string_view>

#include "AdMobWrapper/Serializer.hpp"
#include "SettingsJson.hpp"

namespace {

int Usage() {
  std::fputs("usage: admob-settings write FILE  (JSON record on standard input)\n"
             "       admob-settings dump FILE   (prints the record as JSON)\n",
             stderr);
  return 2;
}

int Write(const std::string& path) {
  const std::string text{std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>()};
  auto parsed = admob_settings::ParseSettingsJson(text);
  if (const auto* e = std::get_if<admob_settings::JsonError>(&parsed)) {
    std::fprintf(stderr, "admob-settings: standard input:%zu:%zu: %s\n", e->line, e->column, e->message.c_str());
    return 1;
  }
  std::string why;
  const auto bytes = AdMobWrapper::Serializer::SerializeData(std::get<AdMobWrapper::AdMobData>(parsed));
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
  if (command == "write") return Write(argv[2]);
  if (command == "dump") return Dump(argv[2]);
  return Usage();
}
