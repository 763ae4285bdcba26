// Taking over a folder: the lock's holder is found by the kernel's list of
// locks, and a holder that ends on a hang-up, or only when killed, lets the
// lock go to the one taking over.
#include "launch/take_over.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "support/test_folder.h"

namespace launch {
namespace {

// A child process that holds the folder's lock until it is ended; with
// `deaf` it ignores hang-ups.
pid_t holder(const std::filesystem::path& folder, bool deaf) {
  int ready[2];
  if (::pipe(ready) != 0) return -1;
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (deaf) std::signal(SIGHUP, SIG_IGN);
    auto lock = save::FolderLock::acquire(folder);
    const char byte = lock ? 'y' : 'n';
    if (::write(ready[1], &byte, 1) != 1) ::_exit(1);
    for (;;) ::pause();
  }
  char byte = 0;
  ::close(ready[1]);
  const bool locked = ::read(ready[0], &byte, 1) == 1 && byte == 'y';
  ::close(ready[0]);
  return locked ? pid : -1;
}

TEST(TakeOver, FindsTheLocksHolderAndEndsItBySignalThenKill) {
  support::TestFolder folder;
  EXPECT_EQ(folderLockHolder(folder.path()), -1);
  for (const bool deaf : {false, true}) {
    SCOPED_TRACE(deaf ? "a holder deaf to hang-ups" : "a holder that ends on a hang-up");
    const pid_t pid = holder(folder.path(), deaf);
    ASSERT_GT(pid, 0);
    EXPECT_EQ(folderLockHolder(folder.path()), pid);
    EXPECT_FALSE(save::FolderLock::acquire(folder.path()));
    auto lock = takeOverFolder(folder.path(), TakeOverWaits{std::chrono::milliseconds(200),
                                                            std::chrono::milliseconds(200),
                                                            std::chrono::milliseconds(2000)});
    EXPECT_TRUE(lock);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), deaf ? SIGKILL : SIGHUP);
    EXPECT_EQ(folderLockHolder(folder.path()), lock ? ::getpid() : -1);
  }
}

}  // namespace
}  // namespace launch
