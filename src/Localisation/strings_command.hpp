#pragma once
// `tilematch strings FILE`: a translator's check of one language file with the game's own loader.
#include <ostream>
#include <string>
#include <vector>

namespace Localisation {

/// Prints the file's entries as one JSON object (key to text, in file order) and returns 0; for a
/// file that does not load, one line on `err` saying why and 1; 2 for a usage error.
int RunStringsCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

/// `s` as a JSON string literal (quotes included).
std::string JsonString(const std::string& s);

}  // namespace Localisation
