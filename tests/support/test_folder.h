// The temporary folder of one test: removed afterwards unless the test
// failed; then it is kept, and named, so that its files can be looked at.
#pragma once

#include <gtest/gtest.h>

#include <iostream>
#include <string>

#include "support/temporary_folder.h"

namespace support {

class TestFolder : public TemporaryFolder {
 public:
  explicit TestFolder(const std::string& prefix = "mossglen-test-") : TemporaryFolder(prefix) {}
  TestFolder(const TestFolder&) = delete;
  TestFolder& operator=(const TestFolder&) = delete;
  ~TestFolder() {
    if (!::testing::Test::HasFailure()) return;
    std::cerr << "folder kept for inspection: " << path() << "\n";
    keep();
  }
};

}  // namespace support
