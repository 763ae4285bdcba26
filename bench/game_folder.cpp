/*
 * Finds out where the benchmark runs and what file system a path lies on, and lays down the saved
 * game that a measured program starts from.
 */
#include "game_folder.h"

#include <sys/vfs.h>

#include <cerrno>
#include <cstdio>
#include <system_error>

#include "save/game_files.h"
#include "support/wanderer.h"

namespace bench {

// Read from the running process, so the answer does not depend on the current folder.
std::filesystem::path programFolder() { return std::filesystem::read_symlink("/proc/self/exe").parent_path(); }

namespace {
struct KnownFileSystem {
  long magic;
  const char* name;
};
constexpr KnownFileSystem kFileSystems[] = {
    {0xEF53, "ext4"},           {0x01021994, "tmpfs"},     {0x58465342, "xfs"},
    {0x9123683E, "btrfs"},      {0x794C7630, "overlayfs"}, {0x6969, "nfs"},
    {0xFF534D42, "cifs"},       {0x65735546, "fuse"},      {0x2FC12FC1, "zfs"},
    {0x858458F6, "ramfs"},      {0x4D44, "vfat"},          {0x5346544E, "ntfs"},
};
}  // namespace

std::string fileSystemName(const std::filesystem::path& path) {
  // The word struct is needed here, because the function of the same name hides the type.
  struct statfs info {};
  if (::statfs(path.c_str(), &info) != 0) return "unknown";
  for (const KnownFileSystem& known : kFileSystems) {
    if (static_cast<long>(info.f_type) == known.magic) return known.name;
  }
  // Room enough: 7 characters of prefix, at most 16 hex digits and the final zero make 24.
  char text[32];
  std::snprintf(text, sizeof text, "type 0x%lx", static_cast<unsigned long>(info.f_type));
  return text;
}

bool onTmpfs(const std::filesystem::path& path) {
  const std::string name = fileSystemName(path);
  // Both keep their files in memory, so either name counts.
  return name == "tmpfs" || name == "ramfs";
}

void prepareSavedGame(const std::filesystem::path& folder, const std::string& date) {
  const save::GameFiles files(folder);
  files.saveCharacter(example::wanderer(), example::wandererStats());
  files.writeSavedFlag();
  files.writeLastPlayDate(date);
}

}  // namespace bench
