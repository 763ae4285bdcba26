// A game played with --record: the recorder made for its folder, and the
// game run on inputs that the recorder listens to.
//
// Offered to: main.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "console/model/clock.h"
#include "console/model/device.h"
#include "game/dispatcher.h"
#include "replay/recorder.h"
#include "save/file_store.h"

namespace replay {

// The recorder for a game in `folder`, whose files `store` holds; nothing,
// with `error` set, when the recording cannot be made (the file exists, or
// it would take the place of a file the game keeps in its folder).
std::unique_ptr<Recorder> startRecording(const std::filesystem::path& file, const std::filesystem::path& folder,
                                         save::FileStore& store, std::string& error);

// The game on these inputs, recorded when `recorder` is set.
game::RunEnd playRecorded(console::Device& device, console::Clock& clock, save::FileStore& store, Recorder* recorder);

}  // namespace replay
