// Outside text quoted in a message on standard error (a TERM value, a path,
// a file's content): control bytes become visible escapes, so that quoting
// such text can never act on the terminal that shows the message.
//
// Offered to: main and every message that names something it did not write.
#pragma once

#include <string>
#include <string_view>

namespace console {

// The text with ESC shown as \e, the usual C escapes for \a \b \t \n \v \f \r,
// a backslash as \\, and every other control byte (C0, DEL, the C1 controls
// U+0080 to U+009F) and every byte that is not part of valid UTF-8 as \xNN.
// Printable ASCII and valid UTF-8 characters stay as they are.
std::string visibleText(std::string_view text);

}  // namespace console
