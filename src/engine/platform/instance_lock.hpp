#pragma once
// One game per data folder: a lock file in the folder, held by the running copy for as long as
// it lives (the system lets go of it when the process ends, however it ends).
#include <filesystem>
#include <string>

namespace engine::platform {

class InstanceLock {
 public:
  enum class State {
    Taken,       ///< this process holds the folder
    HeldByOther, ///< another process holds it: do not touch the folder's files
    Unavailable, ///< no lock file can be made (a read-only folder): nobody can write there either
  };

  /// Takes the lock of `dataDir`, creating the folder when needed.
  static InstanceLock Acquire(const std::filesystem::path& dataDir);

  InstanceLock(InstanceLock&& other) noexcept;
  InstanceLock& operator=(InstanceLock&& other) noexcept;
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;
  ~InstanceLock();

  State state() const { return state_; }
  /// One line for the player: who holds the folder, or why no lock could be made.
  const std::string& message() const { return message_; }

 private:
  InstanceLock(State s, int fd, std::string message) : state_(s), fd_(fd), message_(std::move(message)) {}
  State state_;
  int fd_;
  std::string message_;
};

/// The lock file's name inside the data folder.
inline constexpr const char* kInstanceLockFileName = "tilematch.lock";

}  // namespace engine::platform
