#include "engine/platform/instance_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>
#include <utility>

namespace engine::platform {
namespace fs = std::filesystem;

namespace {

std::string ReadHolder(int fd) {
  char buf[32] = {};
  const ssize_t n = ::pread(fd, buf, sizeof buf - 1, 0);
  std::string pid;
  for (ssize_t i = 0; i < n && buf[i] >= '0' && buf[i] <= '9'; ++i) pid += buf[i];
  return pid;
}

}  // namespace

InstanceLock InstanceLock::Acquire(const fs::path& dataDir) {
  std::error_code ec;
  fs::create_directories(dataDir, ec);
  const fs::path file = dataDir / kInstanceLockFileName;
  int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  const int openError = errno;
  // A lock file we may only read still locks: the lock is on the file, not on writing it.
  if (fd < 0) fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    return InstanceLock(State::Unavailable, -1,
                        "cannot make the lock file " + file.string() + " (" + std::strerror(openError) +
                            "); another copy of the game on the same folder would not be noticed");
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int err = errno;
    if (err == EWOULDBLOCK) {
      const std::string pid = ReadHolder(fd);
      ::close(fd);
      return InstanceLock(State::HeldByOther, -1,
                          "the game is already running on the data folder " + dataDir.string() +
                              (pid.empty() ? "" : " (process " + pid + ")") +
                              "; close it first, or give this copy its own folder with --data-dir");
    }
    ::close(fd);
    return InstanceLock(State::Unavailable, -1,
                        "cannot lock " + file.string() + " (" + std::strerror(err) +
                            "); another copy of the game on the same folder would not be noticed");
  }
  // Who holds it, for the message another copy shows. Only a hint: the lock itself is the truth.
  // Written over the last holder's and then cut to length: emptying the file first frees its
  // block, which costs more than all else the start does before the window shows.
  const std::string pid = std::to_string(::getpid()) + "\n";
  if (::pwrite(fd, pid.data(), pid.size(), 0) == static_cast<ssize_t>(pid.size())) {
    [[maybe_unused]] const int cut = ::ftruncate(fd, static_cast<off_t>(pid.size()));
  }
  return InstanceLock(State::Taken, fd, {});
}

InstanceLock::InstanceLock(InstanceLock&& other) noexcept
    : state_(other.state_), fd_(std::exchange(other.fd_, -1)), message_(std::move(other.message_)) {}

InstanceLock& InstanceLock::operator=(InstanceLock&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    state_ = other.state_;
    fd_ = std::exchange(other.fd_, -1);
    message_ = std::move(other.message_);
  }
  return *this;
}

InstanceLock::~InstanceLock() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace engine::platform
