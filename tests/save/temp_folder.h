// A fresh folder for one test, kept when the test fails.
#pragma once

#include "support/test_folder.h"

namespace save::testing {

using TempFolder = ::support::TestFolder;

}  // namespace save::testing
