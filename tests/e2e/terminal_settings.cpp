/*
 * Records what stty -g reports before and after a command, so that a test can tell whether the
 * terminal's settings were put back. around wraps the command in shell steps that write two
 * temporary files, and terminalRestored compares these and asks the session about the cursor and
 * the alternate screen. The object owns the files and must outlive the checks.
 */
#include "terminal_settings.h"

#include <unistd.h>

#include <fstream>
#include <random>
#include <sstream>

namespace e2e {

namespace {

// A file that is absent or empty gives an empty string.
std::string firstLine(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return line;
}

}  // namespace

TerminalSettings::TerminalSettings() {
  std::random_device seed;
  const std::string stem = "mossglen-e2e-stty-" + std::to_string(getpid()) + "-" + std::to_string(seed());
  before_ = std::filesystem::temp_directory_path() / (stem + ".before");
  after_ = std::filesystem::temp_directory_path() / (stem + ".after");
}

TerminalSettings::~TerminalSettings() {
  std::error_code ignored;
  std::filesystem::remove(before_, ignored);
  std::filesystem::remove(after_, ignored);
}

std::string TerminalSettings::around(const std::string& command) const {
  // The status is kept before the second stty replaces it, and the subshell hands it back, so 130
  // stays 130.
  return "stty -g > " + shellQuote(before_.string()) + "; " + command + "; status=$?; stty -g > " +
         shellQuote(after_.string()) + "; (exit $status)";
}

std::string TerminalSettings::before() const { return firstLine(before_); }
std::string TerminalSettings::after() const { return firstLine(after_); }

::testing::AssertionResult terminalRestored(const TmuxSession& session, const TerminalSettings& settings) {
  const std::string before = settings.before();
  const std::string after = settings.after();
  const std::string cursor = session.paneFormat("#{cursor_flag}");
  const std::string alternate = session.paneFormat("#{alternate_on}");
  // Without the test for empty, two failed recordings would count as equal.
  if (!before.empty() && before == after && cursor == "1" && alternate == "0") return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the terminal was not left as it was\n  stty -g before: " << before
                                       << "\n  stty -g after:  " << after << "\n  cursor shown: " << cursor
                                       << " (want 1), alternate screen: " << alternate << " (want 0)\n"
                                       << session.pane();
}

}  // namespace e2e
