// Where the game files live: the seam between the game's four files and the
// place that keeps them.
//
// Offered to: GameFiles, which reads and replaces the files only through a
// store. The folder store keeps them in the game folder on disk; other stores
// keep them elsewhere (in memory, say) or watch what is saved.
//
// What a save in the folder store guarantees:
// - All or nothing: after a crash or a power loss, the files of one save are
//   all new or all old, never some of each.
// - A save that returned stays saved: its commit record is on the disk, and
//   the next start (recover) finishes what a crash cut short.
// - One game per folder, while main holds the folder lock.
// Caveats:
// - Only as durable as the file system's fdatasync and rename.
// - While a game runs, the newest save may stand only in the commit record
//   until settle: copy or back up a game folder when no game runs in it.
// - recover must run under the lock before anything is read; until it has,
//   a folder may show the files of the save before.
// - Nothing stops another program from changing the files meanwhile; the
//   game reads what it finds (a hand edit between games is read as it is).
// - The temporary files of a save cut short are removed at the next start.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "save/file_io.h"

namespace save {

// One file of a save: its name in the game folder and its new bytes.
struct FileWrite {
  std::string name;
  std::string bytes;

  bool operator==(const FileWrite&) const = default;
};

// `earlier` with each file of `later` put over the file of its name, or
// added after them when it has none: what a reader finds once both are
// saved. Each name keeps the place where it first came.
std::vector<FileWrite> filesAfter(std::vector<FileWrite> earlier, const std::vector<FileWrite>& later);

class FileStore {
 public:
  virtual ~FileStore() = default;

  // The named file's bytes, or nothing when it does not exist. Throws
  // FileSystemFailure for any other failure.
  virtual std::optional<FileContents> read(const std::string& name) = 0;

  // Replaces the files with their new bytes as one unit: a later reader
  // finds all of them new or, when this fails or is cut short, all of them
  // old. Throws FileSystemFailure (naming the file that failed) on failure.
  virtual void replace(const std::vector<FileWrite>& files) = 0;
};

// The commit record beside the save files (see the folder store below).
inline constexpr const char* kCommitRecordFile = ".mossglen-commit-record";

// One step of a save in the folder, as the fault-injection seam names it.
struct SaveStep {
  enum Kind {
    Read,            // `file` is read (not a step of a save, but of a unit of them)
    WriteTemporary,  // the new bytes of `file` go to its temporary file
    WriteRecord,     // the commit record is written
    FlushRecord,     // ... and flushed: once that is done the save counts
    Rename,          // `file` is brought up to date: rewritten in place, or its temporary renamed over it
    Saved,           // the save returns
  };
  Kind kind;
  std::string file;  // for Read, WriteTemporary and Rename

  std::string text() const;  // "rename statz.dat", for test output
};

// The game folder on disk.
//
// A save writes every file of the save, names and bytes, into the commit
// record (.mossglen-commit-record) and flushes it, then brings each file up
// to date: a plain file is rewritten where it stands, any other (a new file,
// a link, a file of several names) gets a temporary file, written before the
// record, that is renamed over it. The flush of the record is the moment the
// save takes place: a crash or a power loss before it leaves the old files
// (the record is torn or absent, and the temporary files are only
// leftovers); after it, the record holds the whole save, and the next start
// writes it again into the files if it finds them otherwise, torn by a crash
// included (recover). That flush is the only one a save waits for: the new
// files reach the disk in their own time, and the record keeps what they hold
// until settle (the end of the game, or the next start) has flushed them and
// removed it: a folder whose game ended holds only its files.
//
// The record has two slots used in turn, so writing one never tears the
// record of the save before, whose files may not be on the disk yet; each
// record holds every file saved since the last settle, so the later of the
// two slots alone describes every file not known to be on the disk.
//
// One store works in a folder at a time (the folder lock sees to that for
// the game).
class FolderStore final : public FileStore {
 public:
  // `faults` is the fault-injection seam for tests: it is called before each
  // read of a file and each step of a save and returns 0 to go on, or an
  // error number to make the step fail as the system would with that error.
  using FaultHook = std::function<int(const SaveStep&)>;
  explicit FolderStore(std::filesystem::path folder, FaultHook faults = {});
  ~FolderStore() override;  // settles, leaving a failure to the next start
  FolderStore(const FolderStore&) = delete;
  FolderStore& operator=(const FolderStore&) = delete;

  std::optional<FileContents> read(const std::string& name) override;
  void replace(const std::vector<FileWrite>& files) override;

  // For the start of a game, under the folder lock, before anything is read:
  // completes the save that a crash interrupted after its record was
  // flushed, writing every file of the record whose bytes differ, and
  // removes the temporary files of the game's own pattern that interrupted
  // saves left. This is the only time the folder is listed, and only when a
  // record stands in it (a save makes its record before its temporaries).
  // Throws FileSystemFailure when a file cannot be written, having written
  // every other file of the record, with a message that names the record and
  // says what to do; the record then stays for a later start.
  void recover();

  // Flushes every file saved since the last settle and the folder, then
  // removes the commit record. Nothing is settled after a save whose renames
  // failed: its record stays for the next start to complete.
  void settle();

  const std::filesystem::path& folder() const { return folder_; }

 private:
  void step(SaveStep::Kind kind, const std::string& file, const char* action, const std::string& named) const;
  bool openRecord(const std::string& named);  // whether it made the record file
  void closeRecord();  // removes it

  std::filesystem::path folder_;
  FaultHook faults_;
  int record_ = -1;  // the open commit record, or -1
  std::uint64_t sequence_ = 0;
  unsigned slot_ = 0;                // where the next record goes
  std::vector<FileWrite> unsettled_;  // saved since the last settle
  bool incomplete_ = false;           // a save failed after its record was flushed
};

}  // namespace save
