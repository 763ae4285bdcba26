#include "console/common/number_format.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace console {

namespace {

struct Precision {
  int digits;
  char exponentLetter;
};

constexpr Precision kSingle{7, 'E'};
constexpr Precision kDouble{15, 'D'};

// The exact decimal digits of a positive, finite value, and the power of ten
// of the first digit.
void exactDigits(double value, std::string& digits, int& exponent10) {
  // Whole numbers below 2^53, the values of play, are their integer digits.
  if (value < 9007199254740992.0 && value == std::floor(value)) {
    digits = std::to_string(static_cast<std::uint64_t>(value));
    exponent10 = static_cast<int>(digits.size()) - 1;
    return;
  }
  // A double has at most 767 significant digits, so asking printf for more
  // leaves nothing for it to round.
  char buffer[800];
  std::snprintf(buffer, sizeof buffer, "%.770e", value);
  const std::string_view text(buffer);
  const auto exponentAt = text.find('e');
  exponent10 = std::atoi(buffer + exponentAt + 1);
  digits.assign(1, text[0]);
  digits += text.substr(2, exponentAt - 2);
}

// The form of a non-negative, finite value without sign and blanks.
std::string magnitudeForm(double value, Precision precision) {
  if (value == 0.0) return "0";

  std::string digits;
  int exponent10 = 0;  // of the first digit
  exactDigits(value, digits, exponent10);

  // Round to the precision, halves away from zero.
  const auto p = static_cast<std::size_t>(precision.digits);
  std::string kept = digits.substr(0, p);
  if (digits.size() > p && digits[p] >= '5') {
    std::size_t i = kept.size();
    while (i > 0 && kept[i - 1] == '9') kept[--i] = '0';
    if (i == 0) {
      kept.insert(kept.begin(), '1');
      kept.pop_back();
      ++exponent10;
    } else {
      ++kept[i - 1];
    }
  }
  kept.erase(kept.find_last_not_of('0') + 1);

  // The value is `kept` read as a whole number times 10 to the power e.
  const int n = static_cast<int>(kept.size());
  const int e = exponent10 - (n - 1);
  const int P = precision.digits;
  if (e >= -P && e <= P && n + e <= P) {
    if (e >= 0) return kept + std::string(static_cast<std::size_t>(e), '0');
    if (n + e <= 0) {
      // Built by appending: g++ 12 takes a text put in front of a new string
      // for an overlapping copy (-Wrestrict) when it inlines the insertion.
      std::string fraction(".");
      fraction.append(static_cast<std::size_t>(-(n + e)), '0').append(kept);
      return fraction;
    }
    return kept.substr(0, static_cast<std::size_t>(n + e)) + "." + kept.substr(static_cast<std::size_t>(n + e));
  }

  std::string form(1, kept[0]);
  if (n > 1) form.append(".").append(kept, 1);
  const int shown = e + n - 1;
  form += precision.exponentLetter;
  form += shown < 0 ? '-' : '+';
  char exponentDigits[16];
  std::snprintf(exponentDigits, sizeof exponentDigits, "%02d", std::abs(shown));
  return form + exponentDigits;
}

std::string signedForm(double value, Precision precision, bool screen) {
  // Files never hold a value that is not finite (the game clamps before it
  // writes); should one reach the format anyway, show the largest finite one.
  if (std::isnan(value)) value = 0.0;
  if (std::isinf(value)) value = std::copysign(precision.digits == kSingle.digits ? 3.402823466e38 : 1.7976931348623157e308, value);
  const bool negative = std::signbit(value) && value != 0.0;
  std::string form = magnitudeForm(std::fabs(value), precision);
  if (screen) return (negative ? "-" : " ") + form + " ";
  return negative ? "-" + form : form;
}

}  // namespace

std::string fileNumber(float value) { return signedForm(static_cast<double>(value), kSingle, false); }
std::string fileNumber(double value) { return signedForm(value, kDouble, false); }
std::string screenNumber(float value) { return signedForm(static_cast<double>(value), kSingle, true); }
std::string screenNumber(double value) { return signedForm(value, kDouble, true); }

}  // namespace console
