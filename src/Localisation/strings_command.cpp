/*
 * Reads a whole language file, runs it through ParseLanguageFile and prints the entries as JSON.
 * Nothing goes to `out` until the parse has succeeded, so a failed run leaves no partial object
 * there.
 */
#include "Localisation/strings_command.hpp"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "Localisation/language_file.hpp"
#include "engine/outside_text.hpp"

namespace Localisation {

std::string JsonString(const std::string& s) {
  // The loader hands out valid UTF-8 only; what could rule a terminal is written as "\uXXXX".
  return "\"" + engine::EscapeForTerminal(s, engine::EscapeNotation::Json) + "\"";
}

int RunStringsCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.size() != 1) {
    err << "usage: tilematch strings FILE\n";
    return 2;
  }
  std::error_code ec;
  std::ifstream in;
  // The error_code overload reports a failed check as false instead of throwing, so a missing path
  // or a directory leaves the stream closed and ends in the message below.
  if (std::filesystem::is_regular_file(args[0], ec)) in.open(args[0], std::ios::binary);
  if (!in.is_open()) {
    err << "tilematch strings: cannot read " << args[0] << "\n";
    return 1;
  }
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) {
    err << "tilematch strings: cannot read " << args[0] << "\n";
    return 1;
  }
  const LanguageFile file = ParseLanguageFile(text);
  if (!file.ok()) {
    err << "tilematch strings: " << args[0] << " does not load: " << file.error << "\n";
    return 1;
  }
  out << "{";
  bool first = true;
  for (const auto& [key, value] : file.entries) {
    out << (first ? "\n  " : ",\n  ") << JsonString(key) << ": " << JsonString(value);
    first = false;
  }
  // With no entries `first` is still true and the output is "{}" on one line.
  out << (first ? "}\n" : "\n}\n");
  return 0;
}

}  // namespace Localisation
