#pragma once
// "tilematch prefs list|get KEY [--data-dir DIR]": reads the preference store without changing it.
#include <ostream>
#include <string>
#include <vector>

namespace engine::sqlite {

/// `args` are the words after "prefs". `list` prints one line per key, sorted by key:
/// KEY<TAB>int|float|string<TAB>VALUE, with backslash, tab, newline and carriage return in keys
/// and values written as \\, \t, \n and \r. `get KEY` prints the value as stored, then a
/// newline. Returns 0 on success, 1 for an absent key or an unreadable store, 2 for a usage error.
int RunPrefsCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace engine::sqlite
