#pragma once
// "tilematch prefs restore [N]": the kept progress records (backup keys, and the records in
// damaged store files set aside) with what each holds, and putting one of them back.
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "engine/preferences.hpp"
#include "game/flow/progress_load.hpp"

namespace game::flow {

/// One kept record: where it is and what it holds.
struct KeptRecord {
  std::string source;  ///< the backup key, or "FILE, KEY" for a record in a damaged file
  RecordSummary summary;
};

/// Every kept record of a data folder, in the order the command numbers them from 1: the
/// backup keys of `current` by number, then each damaged file (oldest first) with its own
/// record and backups. `damagedFiles` maps a file name to what could be read from it.
std::vector<KeptRecord> ListKeptRecords(
    const std::vector<engine::PreferenceStore::Entry>& current,
    const std::vector<std::pair<std::string, std::vector<engine::PreferenceStore::Entry>>>& damagedFiles);

/// The damaged store files set aside in `dataDir`, oldest first.
std::vector<std::filesystem::path> DamagedStoreFiles(const std::filesystem::path& dataDir);

/// `args` are the words after "prefs restore". Without a number: lists the current record and
/// every kept one (works while the game runs). With N: the current record is kept under a new
/// backup key, then kept record N becomes the progress (refused while the game runs). Returns 0
/// on success, 1 when nothing could be changed, 2 for a usage error.
int RunRestoreCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace game::flow
