/*
 * Lists the progress records that can be put back and, given a number, makes one of them the
 * current record. Both modes gather the same numbered list: the backups in the live store, then
 * the records in each damaged store file. Listing opens the store read-only and prints what each
 * record holds. Restoring takes the instance lock, opens the store for writing, gathers the list,
 * and copies the current record to a backup key before storing the chosen text. That order
 * matters, because each step that fails returns before the current record is overwritten.
 */
#include "game/flow/progress_restore.hpp"

#include <algorithm>
#include <charconv>
#include <optional>
#include <system_error>

#include "engine/outside_text.hpp"
#include "engine/platform/data_dir.hpp"
#include "engine/platform/instance_lock.hpp"
#include "engine/sqlite/sqlite_preferences.hpp"
#include "names/pref_keys.hpp"

namespace game::flow {
namespace pref = names::pref;
namespace fs = std::filesystem;
using Entry = engine::PreferenceStore::Entry;

namespace {

constexpr const char* kUsage = "usage: tilematch prefs restore [N] [--data-dir DIR]\n";

/// A line's text from the store or the data folder, as the terminal may get it.
std::string Shown(const std::string& s) { return engine::EscapeForTerminal(s, engine::EscapeNotation::Listing); }

int Usage(std::ostream& err, const std::string& problem) {
  err << "tilematch prefs restore: " << Shown(problem) << "\n" << kUsage;
  return 2;
}

/// The backups among `entries`, by number.
std::vector<const Entry*> Backups(const std::vector<Entry>& entries) {
  // The pointers refer to elements of the caller's vector, so they hold only while that vector
  // lives unchanged.
  std::vector<const Entry*> out;
  for (const Entry& e : entries)
    if (BackupNumber(e.key) > 0) out.push_back(&e);
  // Sorting by number rather than by key text puts "USER_DATA_BACKUP_2" before
  // "USER_DATA_BACKUP_10".
  std::sort(out.begin(), out.end(),
            [](const Entry* a, const Entry* b) { return BackupNumber(a->key) < BackupNumber(b->key); });
  return out;
}

/// ".damaged" is 0, ".damaged.N" is N; anything else is no damaged store file of ours.
std::optional<int> DamagedNumber(const std::string& name) {
  const std::string base = std::string(engine::sqlite::kPreferenceFileName) + ".damaged";
  if (name == base) return 0;
  if (name.rfind(base + ".", 0) != 0) return std::nullopt;
  const std::string rest = name.substr(base.size() + 1);
  int n = 0;
  const auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), n);
  // The whole rest must be a number of 1 or more: ".damaged.12" gives 12, while ".damaged.",
  // ".damaged.0" and ".damaged.3x" give nothing. Number 0 stays reserved for the plain ".damaged"
  // name.
  if (rest.empty() || ec != std::errc{} || end != rest.data() + rest.size() || n < 1) return std::nullopt;
  return n;
}

struct Listing {
  std::optional<Entry> now;
  // Tells a missing store from a store without a record, since `now` is empty in both cases.
  bool storeFound = false;
  std::vector<KeptRecord> kept;
};

// Takes a null `store` when there is none to read; the damaged files are still searched then.
Listing Gather(const fs::path& dataDir, engine::PreferenceStore* store, std::ostream& err) {
  Listing l;
  std::vector<Entry> current;
  if (store) {
    l.storeFound = true;
    current = store->List();
    l.now = store->Find(pref::UserData.name);
  }
  std::vector<std::pair<std::string, std::vector<Entry>>> damaged;
  for (const fs::path& file : DamagedStoreFiles(dataDir)) {
    engine::sqlite::SalvagedStore read = engine::sqlite::SalvageStore(file);
    // A file that did not open is reported and the search goes on, so one bad file does not hide
    // the records in the others.
    if (!read.opened) err << "tilematch prefs restore: nothing can be read from " << Shown(file.string()) << "\n";
    damaged.emplace_back(file.filename().string(), std::move(read.entries));
  }
  l.kept = ListKeptRecords(current, damaged);
  return l;
}

}  // namespace

std::vector<KeptRecord> ListKeptRecords(
    const std::vector<Entry>& current, const std::vector<std::pair<std::string, std::vector<Entry>>>& damagedFiles) {
  std::vector<KeptRecord> out;
  for (const Entry* e : Backups(current)) out.push_back({e->key, Summarize(*e)});
  for (const auto& [file, entries] : damagedFiles) {
    // The file's own record comes before its backups, and this order fixes the numbers the player
    // types.
    for (const Entry& e : entries)
      if (e.key == pref::UserData.name) out.push_back({file + ", " + e.key, Summarize(e)});
    for (const Entry* e : Backups(entries)) out.push_back({file + ", " + e->key, Summarize(*e)});
  }
  return out;
}

std::vector<fs::path> DamagedStoreFiles(const fs::path& dataDir) {
  std::vector<std::pair<int, fs::path>> found;
  std::error_code ec;
  // A folder that cannot be read sets `ec` and ends the loop, so the result is an empty list and
  // no exception.
  for (fs::directory_iterator it(dataDir, ec), end; !ec && it != end; it.increment(ec)) {
    if (const auto n = DamagedNumber(it->path().filename().string()); n && it->is_regular_file(ec))
      found.emplace_back(*n, it->path());
  }
  // Pairs compare by number first, so ".damaged" (0) leads and ".damaged.2" precedes
  // ".damaged.10".
  std::sort(found.begin(), found.end());
  std::vector<fs::path> out;
  for (auto& [n, p] : found) out.push_back(std::move(p));
  return out;
}

int RunRestoreCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  std::optional<fs::path> dataDir;
  std::optional<int> number;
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
      // The prefix "--data-dir=" is 11 characters long, so this size means that nothing follows
      // the equals sign.
      if (a.size() == 11) return Usage(err, "--data-dir needs a folder");
      dataDir = a.substr(11);
    } else if (!number) {
      int n = 0;
      const auto [end, ec] = std::from_chars(a.data(), a.data() + a.size(), n);
      // Any word that is not a known option ends up here, so a mistyped option is refused as a bad
      // number, as are "0" and "3x".
      if (a.empty() || ec != std::errc{} || end != a.data() + a.size() || n < 1)
        return Usage(err, "N is the number of a kept record, as listed: " + a);
      number = n;
    } else {
      return Usage(err, "one N at most");
    }
  }
  const fs::path dir = dataDir ? *dataDir : engine::platform::ResolveDefaultDataDir();
  const fs::path file = dir / std::string(engine::sqlite::kPreferenceFileName);
  std::error_code ec;

  if (!number) {
    // Only reads, so it may run beside the game.
    std::string error;
    std::unique_ptr<engine::sqlite::SqlitePreferenceStore> store;
    if (fs::exists(file, ec)) {
      store = engine::sqlite::SqlitePreferenceStore::OpenReadOnly(file, error);
      if (!store) err << "tilematch prefs restore: " << error << "\n";
    }
    const Listing l = Gather(dir, store.get(), err);
    if (!l.storeFound) {
      out << "now\tno store\n";
    } else if (l.now) {
      out << "now\t" << pref::UserData.name << ": " << Shown(Describe(Summarize(*l.now))) << "\n";
    } else {
      out << "now\tno " << pref::UserData.name << "\n";
    }
    for (std::size_t i = 0; i < l.kept.size(); ++i)
      out << (i + 1) << "\t" << Shown(l.kept[i].source) << ": " << Shown(Describe(l.kept[i].summary)) << "\n";
    if (l.kept.empty()) {
      out << "no kept records\n";
    } else {
      out << "put one back with: tilematch prefs restore N\n";
    }
    return 0;
  }

  // Writing the record under a running game would be undone by its next win, or undo it.
  engine::platform::InstanceLock lock = engine::platform::InstanceLock::Acquire(dir);
  // The lock object lives until the function returns, so it spans the gathering, the backup and
  // the write.
  if (lock.state() == engine::platform::InstanceLock::State::HeldByOther) {
    err << "tilematch prefs restore: " << lock.message() << "\n";
    return 1;
  }
  auto store = engine::sqlite::SqlitePreferenceStore::Open(file);
  if (!store->IsPersistent()) {
    err << "tilematch prefs restore: " << file.string() << " cannot be written; nothing changed\n";
    return 1;
  }
  // The list is taken before the current record is backed up, so N means what the listing showed.
  // Afterwards numbers can shift: with two live backups and a damaged file's record as 3, the new
  // backup becomes 3 and that record 4.
  const Listing l = Gather(dir, store.get(), err);
  // Parsing already refused numbers below 1, so only the upper end needs a check before N - 1 is
  // used as an index.
  if (*number > static_cast<int>(l.kept.size())) {
    err << "tilematch prefs restore: there is no kept record " << *number << " (" << l.kept.size()
        << " listed by 'tilematch prefs restore')\n";
    return 1;
  }
  const KeptRecord chosen = l.kept[static_cast<std::size_t>(*number - 1)];
  if (!chosen.summary.readable) {
    err << "tilematch prefs restore: " << Shown(chosen.source) << " holds " << Shown(Describe(chosen.summary))
        << "; nothing changed\n";
    return 1;
  }
  std::string keptAs;
  // Without a current record there is nothing to keep; `keptAs` stays empty and the closing line
  // leaves out the backup key.
  if (l.now) {
    const std::optional<std::string> key = KeepRecord(*store);
    if (!key) {
      err << "tilematch prefs restore: the current record could not be kept; nothing changed\n";
      return 1;
    }
    keptAs = *key;
  }
  pref::Set(*store, pref::UserData, chosen.summary.text);
  // Success is reported only when the write went through and the value read back equals the chosen
  // text.
  if (!store->WriteHeld(2000) || pref::Get(*store, pref::UserData) != chosen.summary.text) {
    err << "tilematch prefs restore: " << file.string() << " is locked by another program; nothing changed\n";
    return 1;
  }
  out << "restored " << Shown(chosen.source) << ": " << Shown(Describe(chosen.summary));
  if (!keptAs.empty()) out << "; the record it replaced is kept as " << keptAs;
  out << "\n";
  return 0;
}

}  // namespace game::flow
