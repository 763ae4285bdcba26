// Feeds arbitrary bytes to the reader of the folder store's commit record,
// which a start reads before anything else. Reading must never crash nor
// read past the bytes; a record it takes must name only files of the folder,
// and be exactly what writing it again gives (so no two byte strings read as
// one record with different meanings).
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "save/commit_record.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto record = save::decodeRecord(bytes);
  if (!record) return 0;
  for (const save::FileWrite& file : record->files) {
    if (file.name.empty() || file.name == "." || file.name == ".." || file.name.size() > 255 ||
        file.name.find('/') != std::string::npos || file.name.find('\0') != std::string::npos) {
      std::abort();
    }
  }
  const std::string written = save::encodeRecord(*record);
  if (bytes.substr(0, written.size()) != written) std::abort();
  if (save::decodeRecord(written) != record) std::abort();
  return 0;
}
