// The place shown by the error stop after " at address ": two 16-bit values.
//
// Offered to: the console's error stop and the failures that carry a place
// to it (the save files' FileError), without the rest of the console.
#pragma once

namespace console {

struct ErrorPlace {
  unsigned segment = 0;
  unsigned offset = 0;
};

}  // namespace console
