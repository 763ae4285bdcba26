/*
 * Runs a private sshd on the loopback address and works it through other programs: ssh-keygen for
 * keys, the admin script for players, a shell command line for the client. start() edits the
 * snippet in memory, writes it below the host's own settings, forks sshd and polls the port until
 * it accepts. changeSnippet has to come before start(), and ssh() needs the port and known_hosts
 * that start() leaves. Sessions and games are found by walking /proc down from sshd_, and stop()
 * uses the same walk to end them before the listener.
 */
#include "ssh_host.h"

#include <fcntl.h>
#include <grp.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "e2e/tmux_session.h"

namespace e2e {

namespace {

constexpr const char* kSshd = "/usr/sbin/sshd";
constexpr const char* kSsh = "/usr/bin/ssh";
constexpr const char* kKeygen = "/usr/bin/ssh-keygen";

// The folder of the host's scripts in the build tree.
std::filesystem::path hostScripts() {
  const char* folder = std::getenv("MOSSGLEN_HOST_DIR");
  // An unset variable gives an empty path, which sshHostMissing reports as missing scripts.
  return folder == nullptr ? std::filesystem::path() : std::filesystem::path(folder);
}

void writeFile(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace

int freePort() {
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  if (s < 0) return 0;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  int port = 0;
  // The port in `address` is still 0, so bind lets the system choose one and getsockname reads
  // back which. The port is free again once the socket closes, and another program may take it
  // before sshd does; start() asks for a new one on each attempt.
  if (::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
    port = ntohs(address.sin_port);
  }
  ::close(s);
  return port;
}

namespace {

// A completed connection is the sign that something listens; nothing is sent, and the socket is
// closed at once.
bool accepts(int port) {
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  if (s < 0) return false;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  const bool connected = ::connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::close(s);
  return connected;
}

// Replaces the one line starting with `start` (the whole line); false when
// no line starts so.
bool replaceLine(std::string& text, const std::string& start, const std::string& line) {
  // The newline in the search ties the match to the beginning of a line, so `start` inside a line
  // does not count, nor does the very first line of the text. The first match is the one replaced.
  const std::size_t at = text.find("\n" + start);
  if (at == std::string::npos) return false;
  const std::size_t end = text.find('\n', at + 1);
  // Both newlines around the line stay. In "a\nbc\nd" with start "b", at is 1 and end is 4, so the
  // 4 - 1 - 1 = 2 characters from position 2, "bc", are replaced.
  text.replace(at + 1, end == std::string::npos ? std::string::npos : end - at - 1, line);
  return true;
}

pid_t parentOf(pid_t pid) {
  const std::string stat = fileBytes("/proc/" + std::to_string(pid) + "/stat");
  // The command name stands in parentheses and may itself hold spaces or a ')', so the fields are
  // counted from the last one. For "42 (a) b) S 7" the text after it is "S 7": state S, parent 7.
  // Text without a ')' gives -1.
  const std::size_t close = stat.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream fields(stat.substr(close + 2));
  char state = 0;
  pid_t parent = -1;
  fields >> state >> parent;
  return parent;
}

}  // namespace

std::string sshHostMissing() {
  std::string missing;
  for (const char* program : {kSshd, kSsh, kKeygen}) {
    if (::access(program, X_OK) != 0) missing += std::string(missing.empty() ? "" : ", ") + program;
  }
  if (!tmuxAvailable()) missing += std::string(missing.empty() ? "" : ", ") + "tmux";
  if (gameProgram().empty()) missing += std::string(missing.empty() ? "" : ", ") + "the game (MOSSGLEN_BINARY)";
  if (hostScripts().empty()) missing += std::string(missing.empty() ? "" : ", ") + "the host scripts (MOSSGLEN_HOST_DIR)";
  return missing;
}

std::string sshHostCannotRun() {
  // sshd gives each session's pseudo-terminal to the player, in the group
  // tty (when there is one), as OpenSSH's pty_setowner does, and ends the
  // session when it cannot. Root always can; another user only when the
  // system already makes new ones so (devpts mounted with gid=5) or the user
  // is in that group. The same chown on a pty of our own tells beforehand.
  if (::geteuid() == 0) return "";
  // Null when the system has no such group; the chown below then uses the user's own group.
  const group* tty = ::getgrnam("tty");
  // O_NOCTTY keeps this terminal from becoming the controlling terminal of the test program.
  const int primary = ::posix_openpt(O_RDWR | O_NOCTTY);
  if (primary < 0) return std::string("no pseudo-terminal can be opened: ") + std::strerror(errno);
  std::string cause;
  const char* name = ::grantpt(primary) == 0 && ::unlockpt(primary) == 0 ? ::ptsname(primary) : nullptr;
  if (name == nullptr) {
    cause = std::string("no pseudo-terminal can be opened: ") + std::strerror(errno);
  } else if (::chown(name, ::getuid(), tty != nullptr ? tty->gr_gid : ::getgid()) != 0) {
    cause = std::string("sshd, run as this user, cannot give a pseudo-terminal to the group tty (chown ") + name +
            ": " + std::strerror(errno) + "): run the SSH tests as root, or mount devpts with gid=5,mode=620";
  }
  ::close(primary);
  return cause;
}

std::vector<pid_t> descendantsOf(pid_t ancestor) {
  std::map<pid_t, pid_t> parents;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
    const std::string file = entry.path().filename().string();
    // Process folders have names of digits alone; others, such as "self", are passed over.
    if (file.find_first_not_of("0123456789") != std::string::npos) continue;
    const pid_t pid = static_cast<pid_t>(std::atoi(file.c_str()));
    parents[pid] = parentOf(pid);
  }
  // `found` is both the queue and the result: each pid's children are appended and later searched
  // in turn. With 11 under 10 and 12 under 11, it grows from 10 to 10, 11, 12, and the ancestor is
  // dropped at the end. The loop uses an index because push_back may move the elements.
  std::vector<pid_t> found{ancestor};
  for (std::size_t i = 0; i < found.size(); ++i) {
    for (const auto& [pid, parent] : parents) {
      if (parent == found[i]) found.push_back(pid);
    }
  }
  found.erase(found.begin());
  return found;
}

std::string processName(pid_t pid) {
  std::string name = fileBytes("/proc/" + std::to_string(pid) + "/comm");
  // The kernel ends the name with a newline, which would spoil the comparison in games().
  if (!name.empty() && name.back() == '\n') name.pop_back();
  return name;
}

SshHost::SshHost() {
  const passwd* account = ::getpwuid(::getuid());
  if (account == nullptr) throw std::runtime_error("the current user has no account entry");
  user_ = account->pw_name;
}

// The folder goes after sshd, kept when the test failed.
SshHost::~SshHost() { stop(); }

bool SshHost::start() {
  const std::filesystem::path scripts = hostScripts();
  std::string snippet = fileBytes(scripts / "sshd-mossglen.conf");
  // The snippet as installed, for this test's account and keys.
  if (!replaceLine(snippet, "Match User ", "Match User " + user_) ||
      !replaceLine(snippet, "\tAuthorizedKeysFile ", "\tAuthorizedKeysFile " + keys().string())) {
    error_ = "the snippet " + (scripts / "sshd-mossglen.conf").string() + " has no Match User or AuthorizedKeysFile line";
    return false;
  }
  // These come after the account and keys lines are set, so a test's change can replace those too.
  // Each change works on the text the one before it left.
  for (const auto& [start, line] : changes_) {
    if (!replaceLine(snippet, start, line)) {
      error_ = "the snippet has no line starting with '" + start + "'";
      return false;
    }
  }
  const std::filesystem::path hostKey = folder_ / "host_key";
  if (runCommand(std::string(kKeygen) + " -q -t ed25519 -N '' -C host -f " + shellQuote(hostKey.string())).status !=
      0) {
    error_ = "ssh-keygen made no host key";
    return false;
  }
  writeFile(keys(), "");
  // sshd run by root needs its privilege separation folder, which the
  // system's own service makes at its start; sshd run by another user serves
  // that user only and needs none.
  if (::geteuid() == 0) ::mkdir("/run/sshd", 0755);

  // Each attempt takes a new port and writes the configuration again; sshd_ stays negative until
  // one sshd accepts a connection.
  for (int attempt = 0; attempt < 5 && sshd_ < 0; ++attempt) {
    port_ = freePort();
    // The settings a test host needs first, then the snippet. Keys only (no
    // PAM); the test's folder is under /tmp, so sshd's checks of the
    // folders above the keys are off; many players may connect at once;
    // the subsystem Debian's own configuration offers.
    const std::string config = "Port " + std::to_string(port_) +
                               "\n"
                               "ListenAddress 127.0.0.1\n"
                               "HostKey " +
                               hostKey.string() +
                               "\n"
                               "PidFile " +
                               (folder_ / "sshd.pid").string() +
                               "\n"
                               "UsePAM no\n"
                               "StrictModes no\n"
                               "PermitRootLogin forced-commands-only\n"
                               "MaxStartups 100:30:200\n"
                               "Subsystem sftp /usr/lib/openssh/sftp-server\n"
                               "LogLevel DEBUG1\n" +
                               snippet;
    // The snippet stands last because a Match block reaches to the next Match or the end of the
    // file: a host setting written after it would belong to the block.
    writeFile(folder_ / "sshd_config", config);
    // Empties the stdio buffers before the fork, so that the child holds no copy of output still
    // waiting to be written.
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) break;
    if (pid == 0) {
      // -D keeps sshd in the foreground, so the forked pid remains the listener's own; waitpid,
      // stop() and descendantsOf all depend on that. If exec fails, the child exits with 127 and
      // the parent's loop sees it end.
      const std::string configPath = (folder_ / "sshd_config").string();
      const std::string logPath = (folder_ / "sshd.log").string();
      ::execl(kSshd, kSshd, "-D", "-f", configPath.c_str(), "-E", logPath.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    const auto until = std::chrono::steady_clock::now() + kScreenWait;
    while (std::chrono::steady_clock::now() < until) {
      int status = 0;
      if (::waitpid(pid, &status, WNOHANG) == pid) break;  // ended: the port was taken, or a bad setting
      if (accepts(port_)) {
        sshd_ = pid;
        break;
      }
      std::this_thread::sleep_for(20ms);
    }
    // Signal 0 only asks whether the pid exists. A child that ended was already reaped by the
    // waitpid above and is gone; one that ran out of time is still there and must be killed and
    // reaped before the next attempt.
    if (sshd_ < 0 && ::kill(pid, 0) == 0) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
  }
  if (sshd_ < 0) {
    error_ = "sshd did not start; its log:\n" + log();
    return false;
  }
  // The clients know the host's key.
  writeFile(folder_ / "known_hosts", "[127.0.0.1]:" + std::to_string(port_) + " " + fileBytes(hostKey.string() + ".pub"));
  return true;
}

void SshHost::stop() {
  if (sshd_ < 0) return;
  // A session's processes outlive the listening sshd: each one is ended by
  // its own pid first, then the listener.
  for (int round = 0; round < 2; ++round) {
    // This has to happen while the listener lives: once it dies its children get another parent,
    // and the walk from sshd_ no longer finds them. The first round asks with SIGTERM and waits up
    // to 100 x 20 ms = 2 s; the second reads the list again and kills what remains.
    const std::vector<pid_t> below = descendantsOf(sshd_);
    if (below.empty()) break;
    for (const pid_t pid : below) ::kill(pid, round == 0 ? SIGTERM : SIGKILL);
    for (int i = 0; i < 100 && !descendantsOf(sshd_).empty(); ++i) std::this_thread::sleep_for(20ms);
  }
  ::kill(sshd_, SIGTERM);
  int status = 0;
  // waitpid gives 0 while sshd still runs, for up to 250 x 20 ms = 5 s. Once it has been reaped
  // here, the next call gives -1 instead, so no SIGKILL goes to a pid that is no longer ours.
  for (int i = 0; i < 250 && ::waitpid(sshd_, &status, WNOHANG) == 0; ++i) std::this_thread::sleep_for(20ms);
  if (::waitpid(sshd_, &status, WNOHANG) == 0) {
    ::kill(sshd_, SIGKILL);
    ::waitpid(sshd_, &status, 0);
  }
  sshd_ = -1;
}

std::filesystem::path SshHost::newKey(const std::string& name) {
  // The hash makes a plain file name out of whatever characters a player's name holds. The same
  // name gives the same path, so a second key for a player replaces the first pair on disk.
  const std::filesystem::path key = folder_ / ("key-" + std::to_string(std::hash<std::string>{}(name)));
  // ssh-keygen asks before it overwrites a key file, so the old pair is removed first.
  std::filesystem::remove(key);
  std::filesystem::remove(key.string() + ".pub");
  if (runCommand(std::string(kKeygen) + " -q -t ed25519 -N '' -C player -f " + shellQuote(key.string())).status != 0) {
    return {};
  }
  return key;
}

std::filesystem::path SshHost::addPlayer(const std::string& name) {
  const std::filesystem::path key = newKey(name);
  if (key.empty()) return {};
  const Admin added = admin("add " + shellQuote(name) + " " + shellQuote(key.string() + ".pub"));
  if (added.status != 0) {
    // ADD_FAILURE marks the test failed but lets it run on, so callers still have to check for the
    // empty path.
    ADD_FAILURE() << "adding " << name << ": " << added.output;
    return {};
  }
  return key;
}

SshHost::Admin SshHost::admin(const std::string& arguments) const {
  // `arguments` goes into the shell line as it is; only the paths are quoted here.
  const CommandResult result =
      runCommand(shellQuote((hostScripts() / "mossglen-players").string()) + " --keys=" + shellQuote(keys().string()) +
                 " --players=" + shellQuote(players().string()) + " " + arguments + " 2>&1");
  return {result.status, result.output};
}

void SshHost::appendKeyLine(const std::string& line) const {
  std::ofstream out(keys(), std::ios::binary | std::ios::app);
  out << line << "\n";
}

void SshHost::saveCharacter(const std::string& name, const SavedCharacter& character) const {
  std::filesystem::create_directories(players());
  // The result of mkdir is not looked at: a folder that already exists is kept, and the four files
  // in it are overwritten.
  const std::filesystem::path folder = playerFolder(name);
  ::mkdir(folder.c_str(), 0700);
  writeFile(folder / "PSAV.DAT", "1\r\n");
  writeFile(folder / "TIME.DAT", dateFile(today()));
  writeFile(folder / "PLAYER.DAT", character.playerFile());
  writeFile(folder / "statz.dat", character.statsFile());
}

std::string SshHost::ssh(const std::filesystem::path& key, const std::string& options,
                         const std::string& command) const {
  const std::filesystem::path known = folder_ / "known_hosts";
  // The options leave the client nothing to ask: BatchMode fails instead of prompting,
  // IdentitiesOnly keeps an agent's other keys out, and strict checking refuses a host that is not
  // in known_hosts.
  return std::string(kSsh) + " -F /dev/null -p " + std::to_string(port_) + " -i " + shellQuote(key.string()) +
         " -o IdentitiesOnly=yes -o BatchMode=yes -o StrictHostKeyChecking=yes -o UserKnownHostsFile=" +
         shellQuote(known.string()) + " " + options + " " + shellQuote(user_ + "@127.0.0.1") +
         (command.empty() ? "" : " " + command);
}

std::string SshHost::log() const { return fileBytes(folder_ / "sshd.log"); }

std::vector<pid_t> SshHost::games() const {
  std::vector<pid_t> games;
  // Without an sshd the walk would begin at -1, which is also what parentOf gives for a process it
  // cannot read.
  if (sshd_ < 0) return games;
  for (const pid_t pid : descendantsOf(sshd_)) {
    if (processName(pid) == "mossglen") games.push_back(pid);
  }
  return games;
}

pid_t SshHost::gameIn(const std::filesystem::path& folder) const {
  for (const pid_t pid : games()) {
    std::error_code error;
    // The link gives the absolute, resolved folder and is compared as it stands, so `folder` must
    // be written the same way. A process that ended meanwhile sets `error` and is passed over.
    const auto cwd = std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/cwd", error);
    if (!error && cwd == folder) return pid;
  }
  return -1;
}

}  // namespace e2e
