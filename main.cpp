// The program entry: reads the command line, enters the game folder, opens
// the terminal and runs the game.
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <span>
#include <system_error>
#include <utility>

#include "console/terminal_device.h"
#include "game/dispatcher.h"
#include "launch/command_line.h"
#include "save/folder_lock.h"
#include "save/game_folder.h"

int main(int argc, char** argv) {
  const char* const* arguments = argc > 0 ? argv + 1 : argv;
  const launch::ParsedCommandLine commandLine =
      launch::parseCommandLine(std::span(arguments, argc > 0 ? static_cast<std::size_t>(argc - 1) : 0U));
  if (!commandLine.error.empty()) {
    std::fprintf(stderr, "mossglen: %s\n%s", commandLine.error.c_str(), launch::usageText().c_str());
    return 2;
  }
  const launch::Options& options = commandLine.options;
  if (options.help) {
    std::fputs(launch::helpText().c_str(), stdout);
    return 0;
  }
  if (options.version) {
    std::printf("mossglen %s\n", MOSSGLEN_VERSION);
    return 0;
  }
  // The game folder becomes the current folder before anything else, so the
  // lock, the save files and their errors work there as in any folder.
  try {
    if (options.folder) save::enterGameFolder(*options.folder);
    if (options.defaultFolder)
      save::enterGameFolder(save::defaultGameFolder(std::getenv("XDG_DATA_HOME"), std::getenv("HOME")));
  } catch (const save::GameFolderError& error) {
    std::fprintf(stderr, "mossglen: %s\n", error.what());
    return 1;
  }
  // Two games in one folder would overwrite each other's character.
  std::optional<save::FolderLock> lock;
  try {
    if (auto acquired = save::FolderLock::acquire(".")) lock.emplace(std::move(*acquired));
  } catch (const std::system_error& error) {
    std::fprintf(stderr, "mossglen: %s\n", error.what());
    return 1;
  }
  if (!lock) {
    std::fputs("mossglen: another game is running in this folder; finish it first.\n", stderr);
    return 1;
  }
  return console::runInTerminal([](console::Device& device) {
    console::SystemClock clock;
    console::Console console(device, clock);
    save::GameFiles files(".");
    game::Game game(console, files);
    return game::runScreens(game);
  });
}
