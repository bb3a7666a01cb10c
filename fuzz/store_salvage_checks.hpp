#pragma once
// What must hold when the game opens any file as its preference store, damaged or not. Shared
// by the fuzz target and the corpus test so both hold the salvage to the same rules.
#include <filesystem>
#include <string>
#include <vector>

#include "engine/log.hpp"
#include "engine/sqlite/sqlite_preferences.hpp"

namespace store_checks {

namespace fs = std::filesystem;

inline std::string Listed(const std::vector<engine::PreferenceStore::Entry>& entries) {
  std::string s;
  for (const auto& e : entries) s += e.key + "=" + std::to_string(static_cast<int>(e.type)) + ":" + e.value + "\n";
  return s;
}

/// Whether every row of `rows` is in `other`, unless `otherRefusedSome`: rows `other` lacks may
/// then be ones its pass could not read.
inline bool OnlyRowsAnotherPassRefused(const std::string& rows, const std::string& other, bool otherRefusedSome) {
  std::size_t at = 0;
  for (std::size_t end; (end = rows.find('\n', at)) != std::string::npos; at = end + 1)
    if (other.find(rows.substr(at, end - at + 1)) == std::string::npos && !otherRefusedSome) return false;
  return true;
}

/// Writes `bytes` as the store in the empty folder `dir`, opens it as the game does and returns
/// the first broken rule, or an empty string. `damaged` is set when the game salvaged the file.
inline std::string CheckStoreFile(const std::string& bytes, const fs::path& dir, bool* damaged = nullptr) {
  const fs::path file = dir / "prefs.sqlite";
  {
    std::FILE* f = std::fopen(file.c_str(), "wb");
    if (!f) return "cannot write the input";
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  const engine::sqlite::SalvagedStore salvaged = engine::sqlite::SalvageStore(file);
  for (std::size_t i = 1; i < salvaged.entries.size(); ++i)
    if (!(salvaged.entries[i - 1].key < salvaged.entries[i].key)) return "salvaged keys not sorted and unique";
  if (!salvaged.opened && !salvaged.entries.empty()) return "rows from a file that did not open";

  std::vector<std::string> lines;
  const engine::LogSink previous = engine::SetLogSink([&](std::string_view l) { lines.emplace_back(l); });
  std::string fault;
  bool salvagedByOpen = false;
  std::string first;
  {
    auto store = engine::sqlite::SqlitePreferenceStore::Open(file);
    for (const std::string& l : lines) {
      if (l.find('\n') != std::string::npos) fault = "a log line of several lines";
      salvagedByOpen = salvagedByOpen || l.find(" was damaged (") != std::string::npos;
    }
    if (fault.empty() && !store->IsPersistent()) fault = "no store on disk in a writable folder: " + lines.back();
    first = Listed(store->List());
    // The rows of a damaged file are what its salvage read, with their types. A cell damaged
    // beyond its page can be read by one pass and refused by the next, so the two passes may
    // differ, but only by rows the other pass counted unreadable.
    if (fault.empty() && salvagedByOpen && first != Listed(salvaged.entries)) {
      bool openCountedUnreadable = false;
      for (const std::string& l : lines) openCountedUnreadable = openCountedUnreadable || l.find(" unreadable)") != std::string::npos;
      if (!OnlyRowsAnotherPassRefused(first, Listed(salvaged.entries), salvaged.unreadableKeys > 0) ||
          !OnlyRowsAnotherPassRefused(Listed(salvaged.entries), first, openCountedUnreadable))
        fault = "the fresh store does not hold the salvaged rows";
    }
  }
  if (fault.empty()) {
    lines.clear();
    auto again = engine::sqlite::SqlitePreferenceStore::Open(file);
    if (!lines.empty()) fault = "the store the game left is not sound: " + lines.front();
    else if (Listed(again->List()) != first) fault = "reopening reads other rows";
  }
  engine::SetLogSink(previous);
  if (damaged) *damaged = salvagedByOpen;
  return fault;
}

}  // namespace store_checks
