// The program entry: reads the command line, opens the terminal and runs the
// game in the current folder.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <system_error>
#include <utility>

#include "console/terminal_device.h"
#include "console/visible_text.h"
#include "game/dispatcher.h"
#include "game/error_stop_note.h"
#include "save/folder_lock.h"

namespace {

constexpr const char* kUsage = "usage: mossglen [--help | --version]\n";

constexpr const char* kHelp =
    "Mossglen: a text-mode fantasy role-playing game for an 80 x 25 terminal.\n"
    "\n"
    "usage: mossglen [--help | --version]\n"
    "\n"
    "Run it with no argument inside a game folder; it keeps its files there:\n"
    "  PLAYER.DAT, statz.dat  the character (saved at the bank, the shops, the\n"
    "                         training grounds, fights, healing, the stats)\n"
    "  PSAV.DAT               1 once a character exists\n"
    "  TIME.DAT               the date of the last new day\n"
    "A new game folder starts from the pair installed in share/mossglen/new-game:\n"
    "  mkdir ~/mossglen && cd ~/mossglen\n"
    "  cp /usr/local/share/mossglen/new-game/* . && mossglen\n"
    "Each calendar day brings 15 monster fights and multiplies the bank by 16.\n"
    "\n"
    "Town square: F)ight  H)ouse of healing  B)ank  W)eapons  A)rmor  T)raining\n"
    "             V)iew yourself  I)nn  X)pert menu  Q)uit  ? redraw\n"
    "             1, 2 the weapon and armor price lists\n"
    "Places: L leaves (Q the healer, R runs from a monster); Y/N answer; any key\n"
    "at <MORE>.\n"
    "Typing a name or amount: Enter ends it, Backspace erases, Esc clears.\n"
    "\n"
    "Terminal: at least 80 x 25, 16 colours best, a UTF-8 locale for the box\n"
    "characters, and TERM naming a known type (xterm-256color, screen, linux).\n"
    "\n"
    "Exit status: 0 ended, 1 file error, another game in this folder or an\n"
    "unusable terminal, 2 bad arguments, 128+N after signal N.\n"
    "More in mossglen(6).\n";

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
    std::fprintf(stderr, "mossglen: %s\n", console::visibleText(error.what()).c_str());
    return 1;
  }
  if (!lock) {
    std::fputs("mossglen: another game is running in this folder; finish it first.\n", stderr);
    return 1;
  }
  std::optional<save::FileError> stoppedBy;
  const int status = console::runInTerminal([&stoppedBy](console::Device& device) {
    console::SystemClock clock;
    console::Console console(device, clock);
    save::GameFiles files(".");
    game::Game game(console, files);
    game::RunEnd end = game::playScreens(game);
    stoppedBy = std::move(end.stoppedBy);
    return end.status;
  });
  // Said once the terminal is the shell's again, below the game's last screen.
  if (stoppedBy) {
    std::error_code unknown;
    const std::filesystem::path folder = std::filesystem::current_path(unknown);
    std::fputs(game::errorStopNote(*stoppedBy, unknown ? std::filesystem::path(".") : folder).c_str(), stderr);
  }
  return status;
}
