// Every test program runs with folders of its own for the player's data and settings, a home
// folder and system data folders of its own: nothing installed on the machine (the game's own
// package included) and nothing in the home of whoever runs the tests changes what a test sees.
// A test that needs other folders sets them itself.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  const char* tmp = std::getenv("TMPDIR");
  std::string name = std::string(tmp && *tmp ? tmp : "/tmp") + "/tm-run-XXXXXX";
  if (!mkdtemp(name.data())) return 2;
  const std::filesystem::path root = name;
  const std::pair<const char*, const char*> folders[] = {
      {"HOME", "home"},           {"XDG_DATA_HOME", "data"},   {"XDG_CONFIG_HOME", "config"},
      {"XDG_CACHE_HOME", "cache"}, {"XDG_STATE_HOME", "state"}, {"XDG_DATA_DIRS", "system-data"},
      {"XDG_CONFIG_DIRS", "system-config"},
  };
  for (const auto& [name, folder] : folders) {
    const std::filesystem::path dir = root / folder;
    std::filesystem::create_directories(dir);
    setenv(name, dir.c_str(), 1);
  }
  const int result = RUN_ALL_TESTS();
  std::error_code ec;
  std::filesystem::remove_all(root, ec);
  return result;
}
