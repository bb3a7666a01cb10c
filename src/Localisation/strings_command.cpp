/*
 * Prints a language file as one JSON object, entries in file order, using the same parser that
 * loads the game's texts. Nothing is written to `out` until the parse has succeeded, so a failure
 * leaves only a message on `err`. The result is 2 for wrong usage, 1 for a file that cannot be
 * read or is refused, and 0 on success.
 */
#include "Localisation/strings_command.hpp"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "Localisation/language_file.hpp"

namespace Localisation {

std::string JsonString(const std::string& s) {
  std::string out = "\"";
  for (char ch : s) {
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out += ch;  // the loader hands out valid UTF-8 only
        }
    }
  }
  return out + "\"";
}

int RunStringsCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.size() != 1) {
    err << "usage: tilematch strings FILE\n";
    return 2;
  }
  std::error_code ec;
  std::ifstream in;
  // With `ec`, a path that cannot be examined gives false instead of throwing, and ends in the
  // message below.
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
  // With no entries this closes the brace at once, giving "{}".
  out << (first ? "}\n" : "\n}\n");
  return 0;
}

}  // namespace Localisation
