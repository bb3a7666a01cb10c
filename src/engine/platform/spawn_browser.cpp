// A page starts no programs: starting one fails as it would on a system without that program.
// (Links open in a new tab through the launcher the page's entry point sets.)
#include <spawn.h>

#include <cerrno>

extern "C" int posix_spawnp(pid_t*, const char*, const posix_spawn_file_actions_t*, const posix_spawnattr_t*,
                            char* const[], char* const[]) {
  return ENOSYS;
}
