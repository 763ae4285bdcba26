// The console number format, shared by the screen and the save files.
//
// Offered to: the console's printNumber (screen form, with a sign position and
// a trailing blank) and the save files' line writer (file form, without the
// blanks). A single (float) is written with at most 7 significant digits and
// the exponent letter E, a double with at most 15 and the letter D. Halves are
// rounded away from zero on the exact decimal value of the number; there is no
// zero before the decimal point (".5"), and a whole number has no point.
#pragma once

#include <string>

namespace console {

// The form without blanks: "500", "-3", ".5", "1.234568E+07", "1D+15".
std::string fileNumber(float value);
std::string fileNumber(double value);

// The form the screen prints: a sign position (blank or "-"), the form above
// without its sign, and one trailing blank: " 500 ", "-3 ", " .5 ".
std::string screenNumber(float value);
std::string screenNumber(double value);

}  // namespace console
