// mossglen-host-players: the players of the SSH hosts and web gateways kept
// in the game database, for the hosts' own commands to call (mossglen-players,
// mossglen-authorized-keys, mossglen-web); people use those.
//
//   mossglen-host-players --store=URI ssh-add NAME TYPE BLOB | ssh-remove NAME | ssh-list | ssh-find TYPE BLOB
//   mossglen-host-players --store=URI web-add NAME LINK_HASH | web-remove NAME | web-list | web-find SESSION_HASH
//   mossglen-host-players --store=URI web-find-link LINK_HASH | web-new-link NAME LINK_HASH
//   mossglen-host-players --store=URI web-sign-up NAME LINK_HASH
//   mossglen-host-players --store=URI web-use-link LINK_HASH SESSION_HASH
//
// A list is one line per player: NAME, the last change of its game files
// ("YYYY-MM-DD HH:MM" UTC, or "never"), then the key's type and blob or the
// current link's hash (empty once used), separated by tabs. A find prints
// the player's name, or nothing when no player has that key or hash;
// web-use-link prints the name of the player whose link it used up, or
// nothing when the hash is no current link. web-sign-up is web-add for a
// name the database does not hold at all. Exit status: 0 done, 1
// refused or failed (one line on standard error), 2 bad arguments.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "save/database_store.h"
#include "save/host_players.h"

namespace {

constexpr const char* kUsage =
    "usage: mossglen-host-players --store=URI ssh-add NAME TYPE BLOB | ssh-remove NAME | ssh-list | ssh-find TYPE BLOB\n"
    "       mossglen-host-players --store=URI web-add NAME LINK_HASH | web-remove NAME | web-list | web-find SESSION_HASH\n"
    "       mossglen-host-players --store=URI web-find-link LINK_HASH | web-new-link NAME LINK_HASH\n"
    "       mossglen-host-players --store=URI web-sign-up NAME LINK_HASH\n"
    "       mossglen-host-players --store=URI web-use-link LINK_HASH SESSION_HASH\n";

int usage() {
  std::fputs(kUsage, stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> words(argv + 1, argv + argc);
  if (words.size() < 2 || words[0].rfind("--store=", 0) != 0 || words[0].size() == 8) return usage();
  const std::string store = words[0].substr(8);
  const std::string action = words[1];
  const std::vector<std::string> rest(words.begin() + 2, words.end());
  const bool web = action.rfind("web-", 0) == 0;
  if (!web && action.rfind("ssh-", 0) != 0) return usage();
  const save::PlayerKind kind = web ? save::PlayerKind::Web : save::PlayerKind::Ssh;
  const std::string_view verb = std::string_view(action).substr(4);
  // The words each action takes: a web player's way in is one hash, with no type.
  const std::size_t wayIn = web ? 1 : 2;
  const bool link = web && (verb == "find-link" || verb == "new-link" || verb == "use-link" || verb == "sign-up");
  const std::size_t wanted = verb == "add" ? 1 + wayIn
                             : verb == "remove" ? 1
                             : verb == "list" ? 0
                             : verb == "find-link" ? 1
                             : link ? 2
                                    : wayIn;
  if ((verb != "add" && verb != "remove" && verb != "list" && verb != "find" && !link) || rest.size() != wanted) {
    return usage();
  }
  try {
    save::pg::Connection connection = save::connectToStore(store);
    save::checkSchema(connection);
    if (verb == "find-link") {
      if (const auto name = save::findWebLink(connection, rest[0])) std::printf("%s\n", name->c_str());
    } else if (verb == "new-link") {
      if (!save::newWebLink(connection, rest[0], rest[1])) {
        std::fprintf(stderr, "mossglen-host-players: there is no player named %s\n", rest[0].c_str());
        return 1;
      }
      std::printf("new link for %s\n", rest[0].c_str());
    } else if (verb == "use-link") {
      if (const auto name = save::useWebLink(connection, rest[0], rest[1])) std::printf("%s\n", name->c_str());
    } else if (verb == "add" || verb == "sign-up") {
      save::addHostPlayer(connection, kind, rest[0], web ? "" : rest[1], rest.back(), verb == "sign-up");
      std::printf("added %s\n", rest[0].c_str());
    } else if (verb == "remove") {
      if (!save::removeHostPlayer(connection, kind, rest[0])) {
        std::fprintf(stderr, "mossglen-host-players: there is no player named %s\n", rest[0].c_str());
        return 1;
      }
      std::printf("removed %s\n", rest[0].c_str());
    } else if (verb == "list") {
      for (const save::PlayerEntry& player : save::hostPlayers(connection, kind)) {
        std::printf("%s\t%s\t%s%s%s\n", player.name.c_str(), player.lastChange.c_str(), player.type.c_str(),
                    player.type.empty() ? "" : "\t", player.blob.c_str());
      }
    } else if (const auto name = save::findHostPlayer(connection, kind, web ? "" : rest[0], rest.back())) {
      std::printf("%s\n", name->c_str());
    }
  } catch (const save::StoreError& error) {
    std::fprintf(stderr, "mossglen-host-players: %s\n", error.what());
    return 1;
  }
  return 0;
}
