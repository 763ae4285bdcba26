// The program as a command: what --help and --version print and where, the
// status when standard output cannot take it, and options given by a prefix.
#include <gtest/gtest.h>

#include <string>

#include "journey.h"

namespace e2e {
namespace {

class CommandOutput : public Journey {};

TEST_F(CommandOutput, TheTextsGoToStandardOutputAndAFailedWriteIsAnError) {
  const struct {
    const char* arguments;
    const char* redirection;  // of standard output; standard error joins it
    int status;
    const char* said;  // a line of what was printed
  } cases[] = {
      {"--help", "", 0, "\nMossglen home page: <"},
      {"--he", "", 0, "\nReport bugs to: "},
      {"--version", "", 0, "\nCopyright (C) 2026 The Mossglen developers\n"},
      {"--vers", "", 0, "mossglen " MOSSGLEN_VERSION "\n"},
      // A full disk: the text is lost, so the command fails and says why.
      {"--help", ">/dev/full", 1, "mossglen: write error: No space left on device\n"},
      {"--version", ">/dev/full", 1, "mossglen: write error: No space left on device\n"},
      {"--re=day.rec", "", 2, "mossglen: option '--re' is ambiguous; possibilities: '--record' '--replay'\nusage: "},
  };
  for (const auto& c : cases) {
    // Standard error first to the pipe, then standard output where the case says.
    const std::string command = gameCommand() + " " + c.arguments + " 2>&1 " + c.redirection;
    SCOPED_TRACE(command);
    const CommandResult ran = runCommand("cd " + shellQuote(folder.path().string()) + " && { " + command + "; }");
    EXPECT_EQ(ran.status, c.status) << ran.output;
    EXPECT_NE(ran.output.find(c.said), std::string::npos) << ran.output;
  }
}

}  // namespace
}  // namespace e2e
