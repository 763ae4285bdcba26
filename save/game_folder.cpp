#include "save/game_folder.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

#include "console/common/visible_text.h"
#include "save/file_io.h"
#include "save/game_files.h"

namespace save {

namespace {

constexpr mode_t kFolderMode = 0700;

[[noreturn]] void fail(const char* action, const std::filesystem::path& folder, const std::string& reason) {
  throw GameFolderError(std::string("cannot ") + action + " the game folder '" + console::visibleText(folder.native()) +
                        "': " + reason);
}

[[noreturn]] void failWithErrno(const char* action, const std::filesystem::path& folder, int error) {
  fail(action, folder, std::generic_category().message(error));
}

// The path without trailing slashes ("a/b/" names the folder b).
std::filesystem::path withoutTrailingSlashes(const std::filesystem::path& folder) {
  std::string text = folder.native();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

// Makes every missing folder on the way to `parent`, as mkdir -p does; the
// errno of the first that cannot be made, 0 when all are there.
int makeParents(const std::filesystem::path& parent) {
  std::filesystem::path made;
  for (const std::filesystem::path& part : parent) {
    made /= part;
    if (part.empty() || part == "/" || part == "." || part == "..") continue;
    if (::mkdir(made.c_str(), kFolderMode) != 0 && errno != EEXIST) return errno;
  }
  return 0;
}

// Removes a folder being made, with the files written into it so far.
void removeUnfinished(const std::filesystem::path& unfinished) {
  std::error_code ignored;
  std::filesystem::remove_all(unfinished, ignored);
}

}  // namespace

bool makeFolderHolding(const std::filesystem::path& folder, const std::vector<FileWrite>& files) {
  const std::filesystem::path parent = folder.has_parent_path() ? folder.parent_path() : std::filesystem::path(".");
  const std::string name = folder.filename().native();
  if (name.empty() || name == "." || name == "..") failWithErrno("make", folder, ENOENT);
  if (const int error = makeParents(parent); error != 0) failWithErrno("make", folder, error);

  std::string unfinished = (parent / ("." + name + ".new-XXXXXX")).native();
  if (::mkdtemp(unfinished.data()) == nullptr) failWithErrno("make", folder, errno);  // mode 0700
  try {
    for (std::size_t i = 0; i < files.size(); ++i) {
      // One folder flush, after the last file.
      replaceFile(std::filesystem::path(unfinished) / files[i].name, files[i].bytes, {},
                  i + 1 == files.size() ? FolderFlush::Now : FolderFlush::Later);
    }
  } catch (const FileSystemFailure& failure) {
    removeUnfinished(unfinished);
    fail("make", folder, failure.what());
  }
  // Renamed into place only if nothing took the name meanwhile: an existing
  // folder, even an empty one, is never replaced.
  if (::renameat2(AT_FDCWD, unfinished.c_str(), AT_FDCWD, folder.c_str(), RENAME_NOREPLACE) != 0) {
    const int error = errno;
    removeUnfinished(unfinished);
    if (error == EEXIST) return false;
    failWithErrno("make", folder, error);
  }
  const int directory = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (directory >= 0) {
    ::fsync(directory);
    ::close(directory);
  }
  return true;
}


std::filesystem::path defaultGameFolder(const char* xdgDataHome, const char* home) {
  if (xdgDataHome != nullptr && xdgDataHome[0] == '/') return std::filesystem::path(xdgDataHome) / "mossglen";
  if (home == nullptr || home[0] == '\0')
    throw GameFolderError("cannot find the default game folder: HOME is not set (use --folder=DIR)");
  return std::filesystem::path(home) / ".local" / "share" / "mossglen";
}

void enterGameFolder(const std::filesystem::path& folder) {
  const std::filesystem::path target = withoutTrailingSlashes(folder);
  if (target.empty()) failWithErrno("use", folder, ENOENT);
  struct stat found {};
  if (::stat(target.c_str(), &found) != 0) {
    if (errno != ENOENT) failWithErrno("use", folder, errno);
    // When another start made it meanwhile, that folder is used as it is.
    makeFolderHolding(target, {{kSavedFlagFile, std::string(kNewGameFlag)}, {kDateFile, std::string(kNewGameDate)}});
  } else if (!S_ISDIR(found.st_mode)) {
    fail("use", folder, "it is a file, not a folder");
  }
  if (::chdir(target.c_str()) != 0) failWithErrno("enter", folder, errno);
}

}  // namespace save
