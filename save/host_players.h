// The players of the SSH hosts and of the web gateways, in the game database
// that every host shares: a player's public key (SSH) or the hash of its
// link's token (web), beside the player's game files. Adding or removing a
// player on one host counts on every host at once; removing one keeps the
// player's game files, so adding the player again brings the character back.
//
// Offered to: the command mossglen-host-players, which the admin commands of
// both hosts, sshd's AuthorizedKeysCommand and the gateway run. Every value
// goes to the server as a parameter.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "save/pg_connection.h"

namespace save {

// Which kind of player: an SSH host's (by key) or a gateway's (by token hash).
enum class PlayerKind { Ssh, Web };

// A player's way in: the key's type and base64 blob, or the hash of the
// current link in `blob` (with `type` empty; empty once the link is used).
struct PlayerEntry {
  std::string name;
  std::string type;
  std::string blob;
  std::string lastChange;  // of the player's game files, "YYYY-MM-DD HH:MM" UTC, or "never"
};

// Adds the player (with its way in); throws StoreError when the name is not
// a player's name, the player already has one of this kind, or the key or
// hash is another player's. With `newName`, also when the database holds a
// player of that name at all (games, a key): a visitor's sign-up takes no
// existing character.
void addHostPlayer(pg::Connection& connection, PlayerKind kind, const std::string& name, const std::string& type,
                   const std::string& blob, bool newName = false);
// Removes the player's way in of this kind; false when it had none.
bool removeHostPlayer(pg::Connection& connection, PlayerKind kind, const std::string& name);
// Every player of this kind, by name.
std::vector<PlayerEntry> hostPlayers(pg::Connection& connection, PlayerKind kind);
// The player whose way in this is (a key of this type, or the hash of one of
// a gateway player's sessions).
std::optional<std::string> findHostPlayer(pg::Connection& connection, PlayerKind kind, const std::string& type,
                                          const std::string& blob);

// A gateway player's sessions kept: the oldest goes when a new one comes.
inline constexpr int kWebSessionsKept = 8;

// The gateway player whose current link has this hash.
std::optional<std::string> findWebLink(pg::Connection& connection, const std::string& linkHash);
// Gives the gateway player a new link (its hash); the old link stops, and so
// does a legacy token; the sessions stay. False when there is no such player.
bool newWebLink(pg::Connection& connection, const std::string& name, const std::string& linkHash);
// Uses up the link with this hash, in one transaction: the player gets the
// session `sessionHash`, the link is gone. The player's name, or nothing for a
// hash that is no current link (wrong, used, or replaced).
std::optional<std::string> useWebLink(pg::Connection& connection, const std::string& linkHash,
                                      const std::string& sessionHash);

}  // namespace save
