#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "console/common/stop_at_once.h"
#include "save/commit_record.h"
#include "save/file_store.h"

namespace save {

namespace {

constexpr std::size_t kSlotBytes = kRecordSlotBytes;
constexpr unsigned kSlots = 2;

off_t slotOffset(unsigned slot) { return static_cast<off_t>(slot * kSlotBytes); }

// Whether record `a` comes after record `b`. Sequence numbers are compared
// as a circle (the later is the one less than half the circle ahead), so
// the order holds when a number wraps past the largest value.
bool isLater(std::uint64_t a, std::uint64_t b) { return static_cast<std::int64_t>(a - b) > 0; }

struct SlotRecord {
  CommitRecord record;
  unsigned slot;
};

// The record of each slot that reads back whole; the later one wins.
std::optional<SlotRecord> latestRecordIn(int fd) {
  std::optional<SlotRecord> latest;
  for (unsigned slot = 0; slot < kSlots; ++slot) {
    std::string bytes(kSlotBytes, '\0');
    std::size_t got = 0;
    while (got < bytes.size()) {
      const ssize_t n = ::pread(fd, bytes.data() + got, bytes.size() - got, slotOffset(slot) + static_cast<off_t>(got));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      got += static_cast<std::size_t>(n);
    }
    bytes.resize(got);
    auto record = decodeRecord(bytes);
    if (record && (!latest || isLater(record->sequence, latest->record.sequence))) {
      latest = SlotRecord{std::move(*record), slot};
    }
  }
  return latest;
}

void writeAllAt(int fd, const std::string& bytes, off_t offset, const std::string& named) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done, offset + static_cast<off_t>(done));
    if (n < 0) {
      if (errno == EINTR) continue;
      failWith(errno, "write", named);
    }
    done += static_cast<std::size_t>(n);
  }
}

// Opens the commit record at `path` for reading and writing, or returns -1
// when there is none. Whatever stands there that is not a regular file (a
// FIFO, a device, a link, a folder) is a failure that says what it is, and
// is left as it is; a device is never opened at all.
int openRecordFile(const std::filesystem::path& path, const char* action, const std::string& named) {
  struct stat status {};
  if (::lstat(path.c_str(), &status) != 0) {
    if (errno == ENOENT) return -1;
    failWith(errno, action, named);
  }
  requireRegularFile(status.st_mode, action, named);
  const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    if (errno == ENOENT) return -1;
    failWith(errno, action, named);
  }
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    const unsigned mode = status.st_mode;
    ::close(fd);
    requireRegularFile(mode, action, named);
  }
  return fd;
}

}  // namespace

std::string SaveStep::text() const {
  switch (kind) {
    case Read: return "read " + file;
    case WriteTemporary: return "write the temporary file of " + file;
    case WriteRecord: return "write the commit record";
    case FlushRecord: return "flush the commit record";
    case Rename: return "bring " + file + " up to date";
    case Saved: return "saved";
  }
  return "?";
}

FolderStore::FolderStore(std::filesystem::path folder, FaultHook faults)
    : folder_(std::move(folder)), faults_(std::move(faults)) {}

FolderStore::~FolderStore() {
  try {
    settle();
  } catch (const FileSystemFailure&) {
    // The record stays whole: the next start completes what is not settled.
  }
  if (record_ >= 0) ::close(record_);
}

void FolderStore::closeRecord() {
  if (record_ < 0) return;
  const bool removed = ::unlink((folder_ / kCommitRecordFile).c_str()) == 0 || errno == ENOENT;
  const int error = errno;
  ::close(record_);
  record_ = -1;
  slot_ = 0;
  if (!removed) failWith(error, "remove", kCommitRecordFile);
}

void FolderStore::step(SaveStep::Kind kind, const std::string& file, const char* action,
                       const std::string& named) const {
  if (!faults_) return;
  if (const int error = faults_(SaveStep{kind, file}); error != 0) failWith(error, action, named);
}

std::optional<FileContents> FolderStore::read(const std::string& name) {
  const console::StopAtOnce cutAnywhere;
  step(SaveStep::Read, name, "open", name);
  return readWholeFile(folder_ / name);
}

// Opens the commit record, creating it at the first save in the folder, and
// learns where the last save left its slots. A record file removed while the
// game runs is made again, so that the record always stands in the folder.
bool FolderStore::openRecord(const std::string& named) {
  if (record_ >= 0) {
    struct stat status {};
    if (::fstat(record_, &status) == 0 && status.st_nlink > 0) return false;
    ::close(record_);
    record_ = -1;
  }
  const std::filesystem::path path = folder_ / kCommitRecordFile;
  int fd = openRecordFile(path, "write", kCommitRecordFile);
  bool created = false;
  if (fd < 0) {
    fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CREAT | O_EXCL, 0600);
    // Made where the save's own files go: what stops it (a folder gone, no
    // space) would stop the first of them.
    if (fd < 0) failWith(errno, "create", named);
    created = true;
  }
  record_ = fd;
  if (created) {
    // Once: the new record's name must be on the disk before a save relies
    // on it.
    slot_ = 0;
    flushFolder(folder_, named);
  } else if (const auto latest = latestRecordIn(record_); latest && !isLater(sequence_, latest->record.sequence)) {
    // Records left by another store (or a game that did not end): this
    // store's come after them and never over the latest of them.
    sequence_ = latest->record.sequence;
    slot_ = (latest->slot + 1) % kSlots;
  }
  return created;
}

void FolderStore::replace(const std::vector<FileWrite>& files) {
  if (files.empty()) return;
  const console::StopAtOnce cutAnywhere;
  const std::string& first = files.front().name;
  // Per file, its temporary, or nothing for a file rewritten where it
  // stands once the record is flushed.
  std::vector<std::optional<std::filesystem::path>> temporaries(files.size());
  const auto removeTemporaries = [&](std::size_t from) {
    for (std::size_t i = from; i < temporaries.size(); ++i) {
      if (temporaries[i]) ::unlink(temporaries[i]->c_str());
    }
  };

  CommitRecord record;
  bool createdRecord = false;
  try {
    // The record first: a temporary file never stands in the folder without
    // a record beside it, so a start that finds no record need not look for
    // temporaries.
    createdRecord = openRecord(first);
    // A file that stands as a plain file is rewritten in place after the
    // record is flushed: a rename over it would make ext4 flush the new
    // file at once (a second wait). The others (a new file, a link, a file
    // of several names) get a temporary file to be renamed over them.
    for (std::size_t i = 0; i < files.size(); ++i) {
      if (canRewriteInPlace(folder_ / files[i].name)) continue;
      step(SaveStep::WriteTemporary, files[i].name, "write", files[i].name);
      temporaries[i] = writeTemporary(folder_ / files[i].name, files[i].bytes, Flush::No);
    }
    record = CommitRecord{sequence_ + 1, filesAfter(unsettled_, files)};
    const std::string bytes = encodeRecord(record);
    if (bytes.size() > kSlotBytes) failWith(EFBIG, "save", first);
    step(SaveStep::WriteRecord, {}, "write", first);
    try {
      writeAllAt(record_, bytes, slotOffset(slot_), first);
      // The one flush a save waits for, and the moment it takes place: no
      // file is touched before the record of the whole save is on the disk.
      // fdatasync suffices: the record's name is already on the disk, and
      // its size is part of the data it flushes.
      step(SaveStep::FlushRecord, {}, "flush", first);
      if (::fdatasync(record_) != 0) failWith(errno, "flush", first);
    } catch (...) {
      // A save that failed here did not take place: its record, whole in
      // memory perhaps, is made unreadable so the next start does not
      // complete it. The other slot still holds the save before.
      const std::string torn(bytes.size() < 64 ? bytes.size() : 64, '\0');
      [[maybe_unused]] const auto ignored = ::pwrite(record_, torn.data(), torn.size(), slotOffset(slot_));
      throw;
    }
  } catch (...) {
    removeTemporaries(0);
    // A record made by this save holds nothing that took place.
    if (createdRecord && unsettled_.empty() && !incomplete_) {
      try {
        closeRecord();
      } catch (const FileSystemFailure&) {
        // Left for the next start, which finds it holding no save.
      }
    }
    throw;
  }
  // The slot just written holds the latest record; the next save writes the
  // other one, so this one stays whole until a later record is.
  sequence_ = record.sequence;
  slot_ = (slot_ + 1) % kSlots;
  unsettled_ = std::move(record.files);

  // No flush here: until the files are settled, the record holds them, and
  // the next start writes again a file that a crash left torn.
  for (std::size_t i = 0; i < files.size(); ++i) {
    try {
      step(SaveStep::Rename, files[i].name, "replace", files[i].name);
      const std::filesystem::path path = folder_ / files[i].name;
      if (!temporaries[i] && !rewriteInPlace(path, files[i].bytes)) {
        // Changed since it was looked at: renamed over after all.
        temporaries[i] = writeTemporary(path, files[i].bytes, Flush::No);
      }
      if (temporaries[i]) renameOver(*temporaries[i], path);
    } catch (...) {
      incomplete_ = true;
      removeTemporaries(i);
      throw;
    }
  }
  step(SaveStep::Saved, {}, "save", first);
}

void FolderStore::settle() {
  if (incomplete_) return;
  if (unsettled_.empty()) {
    closeRecord();  // holds nothing that took place
    return;
  }
  const console::StopAtOnce cutAnywhere;
  // The data of each file, then the folder for their renames; only then may
  // the record let go of them.
  for (const FileWrite& file : unsettled_) flushFile(folder_ / file.name);
  flushFolder(folder_, unsettled_.front().name);
  // The record goes, so that a game that ended leaves only its files. Its
  // removal needs no flush: should a power loss bring it back, the next
  // start finds the files already holding what it says.
  closeRecord();
  unsettled_.clear();
}

void FolderStore::recover() {
  const console::StopAtOnce cutAnywhere;
  // Without a record there is no save to complete and no temporary file: a
  // save makes its record before its temporaries, and removes the record
  // only once they are renamed or removed. Only then is the folder listed.
  const int fd = openRecordFile(folder_ / kCommitRecordFile, "read", kCommitRecordFile);
  if (fd < 0) return;
  if (record_ >= 0) ::close(record_);
  record_ = fd;

  // Temporaries are leftovers whatever the record says: a save that took
  // place is written again from the record.
  std::error_code error;
  for (std::filesystem::directory_iterator entry(folder_, error), end; !error && entry != end; entry.increment(error)) {
    if (isTemporaryName(entry->path().filename().string())) ::unlink(entry->path().c_str());
  }

  if (const auto latest = latestRecordIn(fd)) {
    // Should a file fail to be written, the record stays for a later start.
    incomplete_ = true;
    const std::vector<FileWrite>& files = latest->record.files;
    // Every file that can be written is; the first failure is told after.
    std::optional<FileSystemFailure> failed;
    for (const FileWrite& file : files) {
      std::optional<FileContents> now;
      try {
        now = readWholeFile(folder_ / file.name);
      } catch (const FileSystemFailure&) {
        // Written again below, which says what is wrong if it cannot be.
      }
      // A link is replaced by the file, as the save itself would have done;
      // only a file of the folder is flushed where it stands.
      std::error_code notALink;
      const bool link = std::filesystem::is_symlink(folder_ / file.name, notALink);
      try {
        if (now && !now->cut && now->bytes == file.bytes && !link) {
          flushFile(folder_ / file.name);
        } else {
          replaceFile(folder_ / file.name, file.bytes, {}, FolderFlush::Later);
        }
      } catch (const FileSystemFailure& failure) {
        if (!failed) failed = failure;
      }
    }
    flushFolder(folder_, files.empty() ? std::string(kCommitRecordFile) : files.front().name);
    if (failed) {
      const std::string& name = failed->file();
      throw FileSystemFailure(std::string(failed->what()) + ". The last save is kept in " + kCommitRecordFile +
                                  ": move " + name + " out of the way and start again to complete it, or remove " +
                                  kCommitRecordFile + " to give that save up",
                              name);
    }
    sequence_ = latest->record.sequence;
  }
  // Flushed, so that a record written again later is never mistaken for
  // this one.
  closeRecord();
  flushFolder(folder_, kCommitRecordFile);
  unsettled_.clear();
  incomplete_ = false;
}

}  // namespace save
