// The frame of the SSH host's tests: a started host, and the ways through
// the game's first screens that the tests share.
//
// Offered to: the tests in tests/host/. The helpers that end a test early
// with a fatal failure are void; call them inside ASSERT_NO_FATAL_FAILURE.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "e2e/journey.h"
#include "ssh_host.h"

namespace e2e {

// The example character under another name.
SavedCharacter characterNamed(const std::string& name);

class SshTest : public ::testing::Test {
 protected:
  void SetUp() override;

  // A player whose folder holds `character`, added with a new key: the
  // key's path, empty (with a failure) when the admin command failed.
  std::filesystem::path playerWith(const std::string& name, const SavedCharacter& character);

  // A player whose folder holds `character`, added with a new key, and
  // their client connected and in the town square.
  struct InTown {
    std::filesystem::path key;
    std::unique_ptr<TmuxSession> client;
  };
  void playInTown(const std::string& name, const SavedCharacter& character, InTown& playing);

  // From the weather screen of a start through the stats screen into the
  // town square of `character`.
  void enterTown(const TmuxSession& game, const SavedCharacter& character) const;
  // Quits from the town square: the farewell, then the client's own line
  // and its end with status 0.
  void quit(const TmuxSession& game) const;

  SshHost host;
};

}  // namespace e2e
