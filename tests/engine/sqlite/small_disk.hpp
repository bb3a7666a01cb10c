/*
 * Puts a thin layer over SQLite's default file system that passes calls on and steps in at writes,
 * where it compares the growth of a file with the room left. The constructor registers the layer
 * as default and the destructor gives that place back to the real one. SQLite's callbacks are
 * plain function pointers without captures, so they find the live object through a static pointer.
 * That allows one SmallDisk at a time, and it must outlive every connection opened through it.
 */
#pragma once
// A small disk for SQLite: every file of one folder shares a size, and a write that would grow
// the files past it fails as a write to a full disk fails (SQLITE_FULL). While it lives it is
// SQLite's default file system, so the store under test runs on it unchanged.
#include <sqlite3.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string>

namespace small_disk {

namespace fs = std::filesystem;

class SmallDisk {
 public:
  // The folder is compared as a path with the parent of the names SQLite passes in, so it must be
  // spelt the way SQLite's full path names spell it.
  SmallDisk(fs::path folder, std::uintmax_t bytes) : folder_(std::move(folder)), size_(bytes) {
    // The lookup has to come before the registration below, or it could find this layer and
    // forward calls to itself.
    real_ = sqlite3_vfs_find(nullptr);
    current_ = this;
    vfs_.iVersion = 2;
    // SQLite allocates this many bytes per open file, enough for our header and the real file
    // system's own data behind it.
    vfs_.szOsFile = static_cast<int>(sizeof(File)) + real_->szOsFile;
    vfs_.mxPathname = real_->mxPathname;
    vfs_.zName = "small-disk";
    vfs_.xOpen = &Open;
    // The real file system is passed as the first argument in place of this layer, since its code
    // expects its own structure there.
    vfs_.xDelete = [](sqlite3_vfs*, const char* n, int s) { return Real()->xDelete(Real(), n, s); };
    vfs_.xAccess = [](sqlite3_vfs*, const char* n, int f, int* o) { return Real()->xAccess(Real(), n, f, o); };
    vfs_.xFullPathname = [](sqlite3_vfs*, const char* n, int l, char* o) {
      return Real()->xFullPathname(Real(), n, l, o);
    };
    vfs_.xDlOpen = [](sqlite3_vfs*, const char* n) { return Real()->xDlOpen(Real(), n); };
    vfs_.xDlError = [](sqlite3_vfs*, int l, char* o) { Real()->xDlError(Real(), l, o); };
    vfs_.xDlSym = [](sqlite3_vfs*, void* h, const char* s) { return Real()->xDlSym(Real(), h, s); };
    vfs_.xDlClose = [](sqlite3_vfs*, void* h) { Real()->xDlClose(Real(), h); };
    vfs_.xRandomness = [](sqlite3_vfs*, int n, char* o) { return Real()->xRandomness(Real(), n, o); };
    vfs_.xSleep = [](sqlite3_vfs*, int us) { return Real()->xSleep(Real(), us); };
    vfs_.xCurrentTime = [](sqlite3_vfs*, double* t) { return Real()->xCurrentTime(Real(), t); };
    vfs_.xGetLastError = [](sqlite3_vfs*, int l, char* o) { return Real()->xGetLastError(Real(), l, o); };
    vfs_.xCurrentTimeInt64 = [](sqlite3_vfs*, sqlite3_int64* t) { return Real()->xCurrentTimeInt64(Real(), t); };
    sqlite3_vfs_register(&vfs_, 1);
  }
  ~SmallDisk() {
    // Registering the real file system again with 1 makes it the default once more. The static
    // pointer is cleared last, after SQLite can no longer pick this layer for a new connection.
    sqlite3_vfs_unregister(&vfs_);
    sqlite3_vfs_register(real_, 1);
    current_ = nullptr;
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  // A size below what is already used removes nothing; it refuses further growth, while writes
  // inside the existing length still pass.
  void Resize(std::uintmax_t bytes) { size_ = bytes; }
  /// Bytes the folder's files take now.
  std::uintmax_t Used() const {
    std::uintmax_t used = 0;
    std::error_code ec;
    for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec))
      if (it->is_regular_file(ec)) used += it->file_size(ec);
    return used;
  }
  /// Writes refused for want of room so far.
  int Refused() const { return refused_; }

 private:
  // The base must stay the first member, as SQLite's pointer is cast straight to File. The real
  // file's structure starts right behind this one, in the extra bytes asked for through szOsFile.
  struct File {
    sqlite3_file base;
    char name[512];
    sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
  };
  static sqlite3_vfs* Real() { return current_->real_; }
  static File* Of(sqlite3_file* f) { return reinterpret_cast<File*>(f); }

  static int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
    File* f = Of(file);
    // Temporary files may come without a name; the empty string marks them, and Write lets them
    // through unmeasured.
    f->name[0] = '\0';
    if (name) {
      std::snprintf(f->name, sizeof f->name, "%s", name);
    }
    const int rc = Real()->xOpen(Real(), name, f->real(), flags, outFlags);
    // SQLite calls xClose whenever pMethods is set, even after a failed open, so it must be set
    // here exactly when the real file set its own.
    f->base.pMethods = f->real()->pMethods ? &kMethods : nullptr;
    return rc;
  }

  static int Write(sqlite3_file* file, const void* data, int amount, sqlite3_int64 offset) {
    File* f = Of(file);
    SmallDisk* disk = current_;
    if (f->name[0] && fs::path(f->name).parent_path() == disk->folder_) {
      std::error_code ec;
      const auto have = fs::file_size(f->name, ec);
      const auto end = static_cast<std::uintmax_t>(offset) + static_cast<std::uintmax_t>(amount);
      // With 4096 bytes in the file, writing 4096 at offset 4096 ends at 8192 and grows it by
      // 4096, while the same write at offset 0 grows it by 0 and passes even on a full disk.
      const std::uintmax_t growth = !ec && end > have ? end - have : 0;
      if (growth > 0 && disk->Used() + growth > disk->size_) {
        ++disk->refused_;
        return SQLITE_FULL;
      }
    }
    return f->real()->pMethods->xWrite(f->real(), data, amount, offset);
  }

  // The entries are matched by position with sqlite3_io_methods, so their order is fixed. Version
  // 3 includes the shared-memory calls, which write-ahead logging needs, and the fetch calls.
  static inline const sqlite3_io_methods kMethods = {
      3,
      [](sqlite3_file* f) { return Of(f)->real()->pMethods->xClose(Of(f)->real()); },
      [](sqlite3_file* f, void* d, int n, sqlite3_int64 o) { return Of(f)->real()->pMethods->xRead(Of(f)->real(), d, n, o); },
      &Write,
      [](sqlite3_file* f, sqlite3_int64 s) { return Of(f)->real()->pMethods->xTruncate(Of(f)->real(), s); },
      [](sqlite3_file* f, int fl) { return Of(f)->real()->pMethods->xSync(Of(f)->real(), fl); },
      [](sqlite3_file* f, sqlite3_int64* s) { return Of(f)->real()->pMethods->xFileSize(Of(f)->real(), s); },
      [](sqlite3_file* f, int l) { return Of(f)->real()->pMethods->xLock(Of(f)->real(), l); },
      [](sqlite3_file* f, int l) { return Of(f)->real()->pMethods->xUnlock(Of(f)->real(), l); },
      [](sqlite3_file* f, int* r) { return Of(f)->real()->pMethods->xCheckReservedLock(Of(f)->real(), r); },
      [](sqlite3_file* f, int op, void* a) { return Of(f)->real()->pMethods->xFileControl(Of(f)->real(), op, a); },
      [](sqlite3_file* f) { return Of(f)->real()->pMethods->xSectorSize(Of(f)->real()); },
      [](sqlite3_file* f) { return Of(f)->real()->pMethods->xDeviceCharacteristics(Of(f)->real()); },
      [](sqlite3_file* f, int p, int s, int e, void volatile** o) {
        return Of(f)->real()->pMethods->xShmMap(Of(f)->real(), p, s, e, o);
      },
      [](sqlite3_file* f, int o, int n, int fl) { return Of(f)->real()->pMethods->xShmLock(Of(f)->real(), o, n, fl); },
      [](sqlite3_file* f) { Of(f)->real()->pMethods->xShmBarrier(Of(f)->real()); },
      [](sqlite3_file* f, int d) { return Of(f)->real()->pMethods->xShmUnmap(Of(f)->real(), d); },
      [](sqlite3_file* f, sqlite3_int64 o, int n, void** p) { return Of(f)->real()->pMethods->xFetch(Of(f)->real(), o, n, p); },
      [](sqlite3_file* f, sqlite3_int64 o, void* p) { return Of(f)->real()->pMethods->xUnfetch(Of(f)->real(), o, p); },
  };

  static inline SmallDisk* current_ = nullptr;
  fs::path folder_;
  // Atomic because a store may write from a thread of its own while the test changes the size.
  std::atomic<std::uintmax_t> size_;
  std::atomic<int> refused_{0};
  sqlite3_vfs* real_ = nullptr;
  sqlite3_vfs vfs_{};
};

}  // namespace small_disk
