/*
 * Runs the `prefs` command: it sorts the arguments into plain words and an optional data folder,
 * checks their shape, opens the store read-only and prints from its listing. Usage errors are
 * settled before the store is opened, so they leave it untouched. Both commands read the same
 * listing and escape what they print. Results go to `out` and complaints to `err`, which keeps the
 * output fit for a pipe.
 */
#include "engine/sqlite/prefs_command.hpp"

#include <filesystem>
#include <optional>

#include "engine/outside_text.hpp"
#include "engine/platform/data_dir.hpp"
#include "engine/sqlite/sqlite_preferences.hpp"

namespace engine::sqlite {
namespace {

constexpr const char* kUsage =
    "usage: tilematch prefs list [--data-dir DIR]\n"
    "       tilematch prefs get KEY [--data-dir DIR]\n"
    "       tilematch prefs restore [N] [--data-dir DIR]\n";

const char* TypeName(PreferenceStore::Type t) {
  switch (t) {
    case PreferenceStore::Type::Int: return "int";
    case PreferenceStore::Type::Float: return "float";
    case PreferenceStore::Type::String: return "string";
    case PreferenceStore::Type::Bytes: return "bytes";
  }
  // Reached only by a value outside the four enumerators; leaving out `default` lets the compiler
  // warn when a new type is added.
  return "?";
}

// One key per line, so whatever would break a line or a column, or rule the terminal, is
// written as an escape.
std::string Escaped(const std::string& s) { return EscapeForTerminal(s, EscapeNotation::Listing); }

int Usage(std::ostream& err, const std::string& problem) {
  err << "tilematch prefs: " << problem << "\n" << kUsage;
  return 2;
}

}  // namespace

int RunPrefsCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  std::vector<std::string> words;
  std::optional<std::filesystem::path> dataDir;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") {
      out << kUsage;
      return 0;
    }
    if (a == "--data-dir") {
      if (i + 1 >= args.size() || args[i + 1].empty()) return Usage(err, "--data-dir needs a folder");
      dataDir = args[++i];
    } else if (a.rfind("--data-dir=", 0) == 0) {
      // 11 is the length of "--data-dir=", so "--data-dir=/tmp/x" yields "/tmp/x" and a bare
      // "--data-dir=" is refused. When the option is repeated, the last folder wins.
      if (a.size() == 11) return Usage(err, "--data-dir needs a folder");
      dataDir = a.substr(11);
    } else if (a.size() > 1 && a[0] == '-' && !(words.size() == 1 && words[0] == "get")) {
      return Usage(err, "unknown option " + a);
    } else {
      // Right after "get" anything is the key, even one that starts with a dash.
      words.push_back(a);
    }
  }
  if (words.empty()) return Usage(err, "missing command");
  const std::string& command = words[0];
  if (command == "list") {
    if (words.size() != 1) return Usage(err, "list takes no key");
  } else if (command == "get") {
    if (words.size() != 2) return Usage(err, words.size() < 2 ? "get needs a KEY" : "get takes one KEY");
  } else {
    return Usage(err, "unknown command " + command);
  }

  // The default folder is looked up only when no option named one.
  const std::filesystem::path file = (dataDir ? *dataDir : platform::ResolveDefaultDataDir()) / std::string(kPreferenceFileName);
  std::string error;
  auto store = SqlitePreferenceStore::OpenReadOnly(file, error);
  if (!store) {
    err << "tilematch prefs: " << error << "\n";
    return 1;
  }

  if (command == "list") {
    for (const PreferenceStore::Entry& e : store->List())
      out << Escaped(e.key) << '\t' << TypeName(e.type) << '\t' << Escaped(e.value) << '\n';
    return 0;
  }
  // Safe to index: `list` has returned by now, and `get` was let through only with exactly two
  // words.
  const std::string& key = words[1];
  // One listing rather than three typed reads: the value comes back with its own type and text.
  for (const PreferenceStore::Entry& e : store->List()) {
    if (e.key == key) {
      out << Escaped(e.value) << '\n';
      return 0;
    }
  }
  err << "tilematch prefs: no key \"" << Escaped(key) << "\" in " << Escaped(file.string()) << "\n";
  return 1;
}

}  // namespace engine::sqlite
