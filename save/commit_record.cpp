#include "save/commit_record.h"

namespace save {

namespace {

// Layout: the magic text, then three 64-bit numbers (little-endian): the
// sequence, the length of the body and a checksum of both; then the body:
// per file the length of its name (32 bits), the name, the length of its
// bytes (64 bits) and the bytes.
constexpr std::string_view kMagic = "MOSSGLEN COMMIT\n";
constexpr std::size_t kHeaderBytes = kMagic.size() + 3 * 8;

void putNumber(std::string& out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

class Cursor {
 public:
  explicit Cursor(std::string_view bytes) : bytes_(bytes) {}
  std::optional<std::uint64_t> number(int bytes) {
    if (bytes_.size() < static_cast<std::size_t>(bytes)) return std::nullopt;
    std::uint64_t value = 0;
    for (int i = 0; i < bytes; ++i) value |= std::uint64_t{static_cast<unsigned char>(bytes_[static_cast<std::size_t>(i)])} << (8 * i);
    bytes_.remove_prefix(static_cast<std::size_t>(bytes));
    return value;
  }
  std::optional<std::string_view> take(std::uint64_t length) {
    if (bytes_.size() < length) return std::nullopt;
    const std::string_view taken = bytes_.substr(0, static_cast<std::size_t>(length));
    bytes_.remove_prefix(static_cast<std::size_t>(length));
    return taken;
  }
  bool empty() const { return bytes_.empty(); }

 private:
  std::string_view bytes_;
};

// FNV-1a, 64 bits: a torn record fails it but for a chance of one in 2^64.
std::uint64_t checksum(std::uint64_t sequence, std::string_view body) {
  std::uint64_t hash = 14695981039346656037ULL;
  const auto mix = [&](unsigned char byte) {
    hash ^= byte;
    hash *= 1099511628211ULL;
  };
  for (int i = 0; i < 8; ++i) mix(static_cast<unsigned char>((sequence >> (8 * i)) & 0xFF));
  for (const char c : body) mix(static_cast<unsigned char>(c));
  return hash;
}

// The longest name a file of the folder can have (NAME_MAX on Linux).
constexpr std::size_t kLongestName = 255;

// A name of a file in the folder itself: the store never saves anything
// else, so a record naming a path elsewhere ("../x", "/x", "a/b"), a name no
// file can have or no file at all was not written by it and is not followed.
bool isFileName(std::string_view name) {
  return !name.empty() && name.size() <= kLongestName && name != "." && name != ".." &&
         name.find('/') == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

}  // namespace

std::string encodeRecord(const CommitRecord& record) {
  std::string body;
  for (const FileWrite& file : record.files) {
    putNumber(body, file.name.size(), 4);
    body += file.name;
    putNumber(body, file.bytes.size(), 8);
    body += file.bytes;
  }
  std::string out(kMagic);
  putNumber(out, record.sequence, 8);
  putNumber(out, body.size(), 8);
  putNumber(out, checksum(record.sequence, body), 8);
  return out + body;
}

std::optional<CommitRecord> decodeRecord(std::string_view bytes) {
  if (bytes.size() < kHeaderBytes || bytes.substr(0, kMagic.size()) != kMagic) return std::nullopt;
  Cursor header(bytes.substr(kMagic.size(), kHeaderBytes - kMagic.size()));
  const auto sequence = header.number(8);
  const auto length = header.number(8);
  const auto sum = header.number(8);
  Cursor rest(bytes.substr(kHeaderBytes));
  const auto body = rest.take(*length);
  if (!sequence || !body || checksum(*sequence, *body) != *sum) return std::nullopt;

  CommitRecord record;
  record.sequence = *sequence;
  Cursor items(*body);
  while (!items.empty()) {
    const auto nameLength = items.number(4);
    const auto name = nameLength ? items.take(*nameLength) : std::nullopt;
    const auto bytesLength = name ? items.number(8) : std::nullopt;
    const auto fileBytes = bytesLength ? items.take(*bytesLength) : std::nullopt;
    if (!fileBytes || !isFileName(*name)) return std::nullopt;
    record.files.push_back({std::string(*name), std::string(*fileBytes)});
  }
  return record;
}

}  // namespace save
