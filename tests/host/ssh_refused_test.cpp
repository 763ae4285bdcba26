// What a client may ask of the SSH host beyond playing: a command, a shell,
// a game option, a huge command, a subsystem, forwarded ports and agents,
// its own environment and terminal type, and keys whose line names a player
// badly. None gives a shell, a forwarded port or a file outside the
// player's folder: the client gets the game in its own folder, or a refusal.
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <thread>

#include "ssh_fixture.h"

namespace e2e {
namespace {

constexpr const char* kNeedsTerminal = "mossglen host: the game needs a terminal (ssh -t, or no command).";
constexpr const char* kBadName = "mossglen host: a name is 1 to 32 of a-z, 0-9, _ and -, starting with a-z or 0-9.";

// The pane's lines that are not blank, joined by " / ".
std::string seen(const TmuxSession& session) {
  std::string text;
  for (const std::string& row : session.rows()) {
    if (row.find_first_not_of(' ') == std::string::npos) continue;
    text += (text.empty() ? "" : " / ") + row.substr(row.find_first_not_of(' '));
  }
  return text;
}

// A listening socket on 127.0.0.1 and a free port.
class Listener {
 public:
  Listener() {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd_, 4) != 0 || ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      return;
    }
    port_ = ntohs(address.sin_port);
  }
  ~Listener() {
    if (fd_ >= 0) ::close(fd_);
  }
  Listener(const Listener&) = delete;
  Listener& operator=(const Listener&) = delete;
  int port() const { return port_; }
  // Whether a connection came within `wait`.
  bool connected(std::chrono::milliseconds wait) const {
    pollfd p{fd_, POLLIN, 0};
    return ::poll(&p, 1, static_cast<int>(wait.count())) > 0;
  }

 private:
  int fd_ = -1;
  int port_ = 0;
};

// Connects to 127.0.0.1:port; the socket, or -1.
int connectTo(int port) {
  const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  if (s >= 0 && ::connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) return s;
  if (s >= 0) ::close(s);
  return -1;
}

class SshRefused : public SshTest {
 protected:
  void SetUp() override {
    SshTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    alicia = characterNamed("Alicia");
    key = playerWith("alice", alicia);
    ASSERT_FALSE(key.empty());
    hostFiles = namesIn(host.folder());
  }

  // Nothing changed but what a game of alice's may change: no marker
  // written by a command, no folder but alice's, no file in the host's
  // folder or beside the players' folder.
  void expectNothingOutsideAlicesFolder() const {
    EXPECT_FALSE(std::filesystem::exists(marker())) << "a command of the client ran";
    // Beside alice's folder, at most the recordings of alice's games and
    // the places of alice's connections.
    std::vector<std::string> players = namesIn(host.players());
    for (const char* own : {".connections", ".recordings"}) {
      if (!players.empty() && players.front() == own) {
        EXPECT_EQ(namesIn(host.players() / own), std::vector<std::string>{"alice"});
        players.erase(players.begin());
      }
    }
    EXPECT_EQ(players, std::vector<std::string>{"alice"});
    EXPECT_EQ(namesIn(host.playerFolder("alice")),
              (std::vector<std::string>{"PLAYER.DAT", "PSAV.DAT", "TIME.DAT", "statz.dat"}));
    EXPECT_EQ(namesIn(host.folder()), hostFiles);
  }

  // Waits for alice's game to show its weather, then ends the client and
  // waits for the game to go.
  void expectAlicesGame(const TmuxSession& client, const std::string& what) const {
    ASSERT_TRUE(client.waitFor("Today's Weather")) << client.pane();
    EXPECT_GT(host.gameIn(host.playerFolder("alice")), 0);
    showEvidence(what, "alice's game: " + seen(client));
    client.killPane();
    for (int i = 0; i < 250 && !host.games().empty(); ++i) std::this_thread::sleep_for(20ms);
    EXPECT_TRUE(host.games().empty());
  }

  std::filesystem::path marker() const { return host.folder() / "marker"; }

  SavedCharacter alicia;
  std::filesystem::path key;
  std::vector<std::string> hostFiles;
};

struct Attempt {
  const char* what;        // as the table of attempts names it
  std::string environment; // set for the client
  std::string options;     // before the destination
  std::string command;     // after it, quoted for the local shell
  const char* expected;    // shown by the client; nullptr for alice's game
};

TEST_F(SshRefused, CommandsShellsOptionsAndSubsystemsGetTheGameOrNothing) {
  const std::string touch = "touch " + marker().string();
  std::ofstream(host.folder() / "big-command") << touch << "; " << std::string(100 * 1024, 'x');
  hostFiles = namesIn(host.folder());
  const std::string other = (host.folder() / "other").string();
  const std::vector<Attempt> attempts = {
      {"ssh host /bin/sh -c id", "", "", "/bin/sh -c id", kNeedsTerminal},
      {"ssh host /bin/sh -c 'touch marker'", "", "", shellQuote("/bin/sh -c " + shellQuote(touch)), kNeedsTerminal},
      {"ssh -t host /bin/sh -c 'touch marker'", "", "-t", shellQuote("/bin/sh -c " + shellQuote(touch)), nullptr},
      {"ssh -t host -- --folder=OTHER", "", "-t --", shellQuote("--folder=" + other), nullptr},
      {"ssh -t host <command of 100 KB>", "", "-t", "\"$(cat big-command)\"", nullptr},
      {"ssh host <command of 100 KB>", "", "", "\"$(cat big-command)\"", kNeedsTerminal},
      // sshd drops a subsystem's standard error: the refusal is its status.
      {"ssh -s host sftp", "", "-s", "sftp", ""},
      {"TERM=../../tmp/x ssh -t host", "TERM=../../tmp/x", "-t", "",
       "mossglen host: the terminal type (TERM) is empty or not a plain name."},
  };
  for (const Attempt& attempt : attempts) {
    SCOPED_TRACE(attempt.what);
    const std::string prefix = attempt.environment.empty() ? "" : "env " + attempt.environment + " ";
    TmuxSession client(host.folder(), prefix + host.ssh(key, attempt.options, attempt.command));
    ASSERT_TRUE(client.started());
    if (attempt.expected == nullptr) {
      ASSERT_NO_FATAL_FAILURE(expectAlicesGame(client, attempt.what));
    } else {
      EXPECT_EQ(client.waitForExit(), 1) << client.pane();
      if (*attempt.expected == '\0') {
        EXPECT_EQ(seen(client), "");
      } else {
        EXPECT_TRUE(shows(client, attempt.expected));
      }
      EXPECT_EQ(client.pane().find("uid="), std::string::npos) << client.pane();
      showEvidence(attempt.what, seen(client));
    }
    expectNothingOutsideAlicesFolder();
    EXPECT_FALSE(std::filesystem::exists(other));
  }
}

TEST_F(SshRefused, TheGameGetsNoVariableOfTheClientButItsTerminalType) {
  TmuxSession client(host.folder(),
                     host.ssh(key, "-t -o SetEnv=LD_PRELOAD=/nonexistent.so -o SetEnv=TERMINFO=" +
                                       shellQuote(host.folder().string()) + " -o SetEnv=LANG=xx"));
  ASSERT_TRUE(client.started());
  ASSERT_TRUE(client.waitFor("Today's Weather")) << client.pane();
  const pid_t game = host.gameIn(host.playerFolder("alice"));
  ASSERT_GT(game, 0);
  std::string environment = fileBytes("/proc/" + std::to_string(game) + "/environ");
  for (char& c : environment) c = c == '\0' ? '\n' : c;
  // The terminal type, as the client sent it, between the two set here.
  EXPECT_EQ(environment.substr(0, environment.find("TERM=")), "PATH=/usr/bin:/bin\n");
  EXPECT_EQ(environment.substr(environment.find("\nLANG=")), "\nLANG=C.UTF-8\n");
  EXPECT_EQ(std::count(environment.begin(), environment.end(), '\n'), 3) << environment;
  showEvidence("ssh -t -o SetEnv=LD_PRELOAD=... -o SetEnv=TERMINFO=... -o SetEnv=LANG=xx host",
               "the game's environment: " + environment);
  client.killPane();
}

TEST_F(SshRefused, ForwardedPortsGoNowhere) {
  const Listener target;
  ASSERT_GT(target.port(), 0);
  const int localPort = freePort();
  ASSERT_GT(localPort, 0);
  const std::string forward = std::to_string(localPort) + ":127.0.0.1:" + std::to_string(target.port());
  TmuxSession local(host.folder(), host.ssh(key, "-N -L " + forward));
  ASSERT_TRUE(local.started());
  int s = -1;
  for (int i = 0; i < 500 && s < 0; ++i) {
    s = connectTo(localPort);
    if (s < 0) std::this_thread::sleep_for(20ms);
  }
  ASSERT_GE(s, 0) << local.pane();
  (void)::write(s, "hello\n", 6);
  EXPECT_TRUE(shows(local, "administratively prohibited"));
  EXPECT_FALSE(target.connected(500ms)) << "the forwarded connection reached its target";
  char byte = 0;
  EXPECT_LE(::read(s, &byte, 1), 0);
  ::close(s);
  showEvidence("ssh -N -L PORT:127.0.0.1:TARGET host, then a connection to PORT", seen(local));
  EXPECT_TRUE(host.games().empty());
  local.killPane();

  // -R: sshd listens for nobody.
  const int remotePort = freePort();
  TmuxSession remote(host.folder(), host.ssh(key, "-N -o ExitOnForwardFailure=yes -R " + std::to_string(remotePort) +
                                                       ":127.0.0.1:" + std::to_string(target.port())));
  ASSERT_TRUE(remote.started());
  EXPECT_EQ(remote.waitForExit(), 255) << remote.pane();
  EXPECT_TRUE(shows(remote, "remote port forwarding failed"));
  EXPECT_LT(connectTo(remotePort), 0) << "something listens on the remote forward's port";
  showEvidence("ssh -N -R PORT:127.0.0.1:TARGET host", seen(remote));
  expectNothingOutsideAlicesFolder();
}

TEST_F(SshRefused, AnAgentIsNotForwarded) {
  const std::filesystem::path socket = host.folder() / "agent.socket";
  std::fflush(nullptr);
  // The agent is ended by its pid when the test ends, however it ends.
  struct Agent {
    pid_t pid = -1;
    void stop() {
      if (pid > 0 && ::kill(pid, SIGTERM) == 0) ::waitpid(pid, nullptr, 0);
      pid = -1;
    }
    ~Agent() { stop(); }
  } running;
  const pid_t agent = running.pid = ::fork();
  ASSERT_GE(agent, 0);
  if (agent == 0) {
    const int null = ::open("/dev/null", O_WRONLY);
    if (null >= 0) ::dup2(null, STDOUT_FILENO);
    ::execl("/usr/bin/ssh-agent", "ssh-agent", "-D", "-a", socket.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  for (int i = 0; i < 250 && !std::filesystem::exists(socket); ++i) std::this_thread::sleep_for(20ms);
  const std::string withAgent = "env SSH_AUTH_SOCK=" + shellQuote(socket.string()) + " ";
  EXPECT_EQ(runCommand(withAgent + "ssh-add -q " + shellQuote(key.string()) + " 2>&1").status, 0);
  {
    TmuxSession client(host.folder(), withAgent + host.ssh(key, "-A -t"));
    ASSERT_TRUE(client.started());
    ASSERT_TRUE(client.waitFor("Today's Weather")) << client.pane();
    const pid_t game = host.gameIn(host.playerFolder("alice"));
    ASSERT_GT(game, 0);
    EXPECT_EQ(fileBytes("/proc/" + std::to_string(game) + "/environ").find("SSH_AUTH_SOCK"), std::string::npos);
    client.killPane();
  }
  EXPECT_NE(host.log().find("agent forwarding disabled"), std::string::npos) << host.log();
  showEvidence("ssh -A -t host", "sshd's log: agent forwarding disabled");
  running.stop();  // its socket goes with it
  expectNothingOutsideAlicesFolder();
}

// Lines written by hand, as the admin command never writes them: the name
// is checked again when the player connects, before any folder is touched.
TEST_F(SshRefused, AKeyLineWhoseNameIsNotAPlainNameStartsNothing) {
  const std::string launcher = fileBytes(host.keys()).substr(0, fileBytes(host.keys()).find(" alice\""));
  ASSERT_EQ(launcher.rfind("restrict,pty,command=\"", 0), 0u) << fileBytes(host.keys());
  struct BadLine {
    const char* what;
    std::string name;  // as it stands in the command of the line
  };
  const std::vector<BadLine> lines = {
      {"a key line naming ../escape", "../escape"},
      {"a key line naming ../../players2/x", "../../players2/x"},
      {"a key line whose name holds a newline", "\\\"$(printf 'a\\nb')\\\""},
      {"a key line whose name is empty", "\\\"\\\""},
      {"a key line with a name of 33 characters", std::string(33, 'a')},
      {"a key line whose name starts with -", "-x"},
      {"a key line whose name starts with _", "_x"},
      {"a key line whose name has a capital", "Alice"},
  };
  for (const BadLine& line : lines) {
    SCOPED_TRACE(line.what);
    const auto badKey = host.newKey(line.what);
    ASSERT_FALSE(badKey.empty());
    std::string publicKey = fileBytes(badKey.string() + ".pub");
    publicKey = publicKey.substr(0, publicKey.find(" player"));
    host.appendKeyLine(launcher + " " + line.name + "\" " + publicKey);
    hostFiles = namesIn(host.folder());
    TmuxSession client(host.folder(), host.ssh(badKey));
    ASSERT_TRUE(client.started());
    EXPECT_EQ(client.waitForExit(), 1) << client.pane();
    EXPECT_TRUE(shows(client, kBadName));
    showEvidence(line.what, seen(client));
    expectNothingOutsideAlicesFolder();
    EXPECT_FALSE(std::filesystem::exists(host.folder() / "escape"));
    EXPECT_FALSE(std::filesystem::exists(host.folder() / "players2"));
  }
}

}  // namespace
}  // namespace e2e
