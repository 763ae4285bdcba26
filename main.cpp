// The program entry: reads the command line, opens the terminal and runs the
// game in the current folder.
#include <cstdio>
#include <cstring>
#include <optional>
#include <system_error>
#include <utility>

#include "console/terminal_device.h"
#include "game/dispatcher.h"
#include "save/folder_lock.h"

namespace {

constexpr const char* kUsage = "usage: mossglen [--help | --version]\n";

constexpr const char* kHelp =
    "Mossglen: a text-mode fantasy role-playing game for an 80 x 25 terminal.\n"
    "\n"
    "usage: mossglen [--help | --version]\n"
    "\n"
    "Run it with no argument inside a game folder: the folder holds the save\n"
    "files PLAYER.DAT, statz.dat, PSAV.DAT and TIME.DAT. A new game folder needs\n"
    "PSAV.DAT (holding 0) and TIME.DAT; copy the pair installed under\n"
    "share/mossglen/new-game into an empty folder and start the game there.\n"
    "Each calendar day brings 15 monster fights and multiplies the bank by 16.\n";

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) {
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
      std::fputs(kHelp, stdout);
      return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
      std::printf("mossglen %s\n", MOSSGLEN_VERSION);
      return 0;
    }
    std::fputs(kUsage, stderr);
    return 2;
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
