// mossglen-store: the admin command of the game database. It creates the
// schema or upgrades it, and moves a player between the database and a game
// folder, byte for byte.
//
//   mossglen-store --store=URI --upgrade-schema
//   mossglen-store --store=URI --player=NAME --export=DIR
//   mossglen-store --store=URI --player=NAME --import=DIR
//
// Exit status: 0 done, 1 refused or failed (one line on standard error),
// 2 bad arguments.
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "console/common/visible_text.h"
#include "save/database_store.h"
#include "save/game_folder.h"
#include "save/store_moves.h"

namespace {

// Printed after the error for bad arguments, on standard error, and by itself on standard output
// for --help.
constexpr const char* kUsage =
    "usage: mossglen-store --store=URI --upgrade-schema\n"
    "       mossglen-store --store=URI --player=NAME --export=DIR | --import=DIR\n";

// An empty optional means the option was not given. parse refuses an empty value, so a field that
// is set holds at least one character.
struct AdminLine {
  std::optional<std::string> store, player, exportTo, importFrom;
  bool upgrade = false;
  bool help = false;
};

// Every option is --name=VALUE, or --name alone for the two that take none.
std::string parse(int argc, char** argv, AdminLine& line) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--help") {
      line.help = true;
      continue;
    }
    if (argument == "--upgrade-schema") {
      line.upgrade = true;
      continue;
    }
    // Without an '=' find gives npos, and substr then takes the whole argument as the name. A bare
    // --store is thus still recognised and is told that it needs a value, not that it is unknown.
    const std::size_t equals = argument.find('=');
    const std::string_view name = argument.substr(0, equals);
    std::optional<std::string>* field = name == "--store"    ? &line.store
                                        : name == "--player" ? &line.player
                                        : name == "--export" ? &line.exportTo
                                        : name == "--import" ? &line.importFrom
                                                             : nullptr;
    if (field == nullptr) return "unknown argument '" + console::visibleText(argument) + "'";
    // The second test catches an '=' with nothing after it: in "--store=" equals is 7 and the size
    // is 8.
    if (equals == std::string_view::npos || equals + 1 == argument.size())
      return std::string(name) + " needs a value (" + std::string(name) + "=...)";
    // A repeated option is refused even with the same value, so neither of two values is silently
    // dropped.
    if (*field) return "give " + std::string(name) + " only once";
    *field = std::string(argument.substr(equals + 1));
  }
  // Judged after the loop, so --help needs no --store, yet a bad argument before or after it is
  // still reported.
  if (line.help) return "";
  // Exactly one action must be named: --export with --import counts 2, and --store alone counts 0;
  // both are refused below.
  const int actions = (line.upgrade ? 1 : 0) + (line.exportTo ? 1 : 0) + (line.importFrom ? 1 : 0);
  if (!line.store) return "--store is needed";
  if (actions != 1) return "give one of --upgrade-schema, --export and --import";
  if (line.upgrade && line.player) return "--upgrade-schema takes no player";
  // Once this has passed, store is set, and player is set for an export or import. main
  // dereferences them without a further test.
  if (!line.upgrade && !line.player) return "--export and --import need --player=NAME";
  return "";
}

std::string joined(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : " ") + name;
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  AdminLine line;
  // An empty string means the line was accepted; other text is the complaint to print.
  if (const std::string error = parse(argc, argv, line); !error.empty()) {
    std::fprintf(stderr, "mossglen-store: %s\n%s", error.c_str(), kUsage);
    return 2;
  }
  if (line.help) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  try {
    save::pg::Connection connection = save::connectToStore(*line.store);
    if (line.upgrade) {
      std::printf("%s\n", save::upgradeSchema(connection).c_str());
    } else if (line.exportTo) {
      // The line on standard output is printed after the call has returned, so a move that throws
      // reports no success.
      const auto names = save::exportPlayer(connection, *line.player, *line.exportTo);
      std::printf("exported %s: %s\n", line.player->c_str(), joined(names).c_str());
    } else {
      const auto names = save::importPlayer(connection, *line.player, *line.importFrom);
      std::printf("imported %s: %s\n", line.player->c_str(), joined(names).c_str());
    }
  } catch (const save::StoreError& error) {
    std::fprintf(stderr, "mossglen-store: %s\n", error.what());
    return 1;
  } catch (const save::GameFolderError& error) {
    std::fprintf(stderr, "mossglen-store: %s\n", error.what());
    return 1;
  }
  return 0;
}
