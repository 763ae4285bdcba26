// The program entry: reads the command line, opens the terminal and runs the
// game in the current folder (recorded with --record), or plays a recording.
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "console/terminal_device.h"
#include "replay/options.h"
#include "save/folder_lock.h"

namespace {

constexpr const char* kUsage =
    "usage: mossglen [--help | --version | --record=FILE | --replay=FILE | --check=FILE | --watch=FILE]\n";

constexpr const char* kHelp =
    "Mossglen: a text-mode fantasy role-playing game for an 80 x 25 terminal.\n"
    "\n"
    "usage: mossglen [--help | --version | --record=FILE | --replay=FILE | --check=FILE | --watch=FILE]\n"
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
    "Recordings: --record=FILE records the game as it is played (a new FILE);\n"
    "--replay=FILE plays it again at its pace (space pauses, + and - change the\n"
    "speed, Enter skips a wait, q leaves); --watch=FILE follows a game being\n"
    "recorded; --check=FILE replays it without a terminal and compares every save\n"
    "and screen (exit 0 all match, 1 a difference, 2 an unreadable recording).\n"
    "None of the three touches a game file.\n"
    "\n"
    "Exit status: 0 ended, 1 file error, another game in this folder or an\n"
    "unusable terminal, 2 bad arguments, 128+N after signal N.\n"
    "More in mossglen(6).\n";

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  replay::RecordingOption recording;
  std::string problem;
  if (!replay::takeRecordingOption(args, recording, problem)) {
    std::fprintf(stderr, "mossglen: %s\n%s", problem.c_str(), kUsage);
    return 2;
  }
  if (recording.mode != replay::RecordingOption::Mode::Play && recording.mode != replay::RecordingOption::Mode::Record) {
    if (!args.empty()) {
      std::fputs(kUsage, stderr);
      return 2;
    }
    return replay::runRecordingMode(recording);
  }
  if (!args.empty()) {
    if (args.size() == 1 && args[0] == "--help") {
      std::fputs(kHelp, stdout);
      return 0;
    }
    if (args.size() == 1 && args[0] == "--version") {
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
  // Under the lock, before anything is read: a save that a crash cut short
  // is completed or undone here.
  save::FolderStore store(".");
  try {
    store.recover();
  } catch (const save::FileSystemFailure& failure) {
    std::fprintf(stderr, "mossglen: %s\n", failure.what());
    return 1;
  }
  std::unique_ptr<replay::Recorder> recorder;
  if (recording.mode == replay::RecordingOption::Mode::Record) {
    recorder = replay::startRecording(recording.file, store.folder(), store, problem);
    if (!recorder) {
      std::fprintf(stderr, "mossglen: %s\n", problem.c_str());
      return 1;
    }
  }
  const int status = console::runInTerminal([&](console::Device& device) {
    console::SystemClock clock;
    return replay::playRecorded(device, clock, store, recorder.get());
  });
  if (recorder) {
    recorder->end(status);
    if (!recorder->failure().empty()) {
      std::fprintf(stderr, "mossglen: the recording stopped early: %s\n", recorder->failure().c_str());
    }
  }
  return status;
}
