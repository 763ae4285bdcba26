/*
 * Runs a small cluster on one machine for the end-to-end tests: a database server, two SSH hosts
 * and two web gateways sharing that database, and HAProxy in front. The front's ports are chosen
 * first, because the gateways are given its origin; the hosts and gateways then start, and HAProxy
 * comes last because its configuration needs their ports. Players are terminal sessions that go
 * through the front or straight to one host. Which host a player landed on is read from the games
 * running on each, and the locks held are counted in the database.
 */
#include "cluster.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "save/database_store.h"
#include "support/file_checks.h"

namespace e2e {

namespace {

// A full path, because spawn uses execv, which does not search PATH.
constexpr const char* kHaproxy = "/usr/sbin/haproxy";

// An unset variable reads as empty, which clusterMissing reports as a missing program, so the
// tests are skipped instead of trying to run it.
std::string fromEnvironment(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : std::string(value);
}

// node and the gateway's command in the source tree, from CTest.
std::string node() { return fromEnvironment("MOSSGLEN_NODE"); }
std::string gatewayCommand() { return fromEnvironment("MOSSGLEN_WEB_GATEWAY"); }
std::filesystem::path webPlayerScript() { return std::filesystem::path(MOSSGLEN_CLUSTER_DIR) / "web_player.js"; }

void writeFile(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

// Runs a program in the background with its output to `log`; its pid.
pid_t spawn(const std::vector<std::string>& argv, const std::filesystem::path& log) {
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid != 0) return pid;
  // From here on this is the child. It leaves by execv or _exit, never by return, so the test
  // program's own cleanup does not run a second time in it.
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  // Appending keeps the output of earlier attempts: when GatewayHost::start tries several ports,
  // the log it reports holds what every attempt wrote.
  const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  const int none = ::open("/dev/null", O_RDONLY);
  if (out < 0 || none < 0) ::_exit(127);
  ::dup2(none, 0);
  ::dup2(out, 1);
  ::dup2(out, 2);
  ::execv(args[0], args.data());
  ::_exit(127);
}

// SIGTERM, then SIGKILL after `grace`; the exit status (128 + N on signal N).
int endProcess(pid_t pid, std::chrono::milliseconds grace) {
  ::kill(pid, SIGTERM);
  // The pid must be positive and a child of this process: kill gives zero and negative numbers a
  // wider meaning, and waitpid can collect only children.
  int status = 0;
  // With WNOHANG, waitpid gives 0 while the process still runs and its pid once it has ended,
  // filling status in the same call. If the grace runs out, the second waitpid blocks until the
  // SIGKILL has taken effect, so no zombie is left.
  if (!pollUntil([&] { return ::waitpid(pid, &status, WNOHANG) == pid; }, grace)) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
  }
  // A process that exits with 3 gives 3; one that had to be killed by SIGKILL, signal 9, gives 128
  // + 9 = 137.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Waits until `pid` listens on `port`; false when it ended or the time passed.
bool listening(pid_t pid, int port) {
  // The poll also stops when the process ends, so a program that fails at once does not cost the
  // full wait. The last accepts call tells the two outcomes apart. A process found ended here has
  // been collected, so its pid no longer names it afterwards.
  return pollUntil([&] { return accepts(port) || ::waitpid(pid, nullptr, WNOHANG) == pid; }, kScreenWait) &&
         accepts(port);
}


std::vector<pid_t> gamesBelow(pid_t root) {
  std::vector<pid_t> games;
  // A host that is not running has no games, so callers may ask about a stopped gateway.
  if (root <= 0) return games;
  for (const pid_t pid : descendantsOf(root)) {
    if (processName(pid) == "mossglen") games.push_back(pid);
  }
  return games;
}

}  // namespace

// Tries the condition before looking at the clock, so it runs at least once even with a limit of
// zero. With a limit of 50 ms and a quick condition the tries come at about 0, 20, 40 and 60 ms,
// and the last one ends the wait. A slow condition can overrun the limit, as it is not
// interrupted.
bool pollUntil(const std::function<bool()>& ready, std::chrono::milliseconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  for (;;) {
    if (ready()) return true;
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(20ms);
  }
}

// An empty answer means the cluster can run. Otherwise the names are joined with commas, beginning
// with what the SSH host lacks, so that one skip message shows everything to install.
std::string clusterMissing() {
  std::string missing = sshHostMissing();
  const auto add = [&](const std::string& what) { missing += (missing.empty() ? "" : ", ") + what; };
  if (::access(kHaproxy, X_OK) != 0) add(kHaproxy);
  if (node().empty() || gatewayCommand().empty()) add("node and the gateway (MOSSGLEN_NODE, MOSSGLEN_WEB_GATEWAY)");
  return missing;
}

GatewayHost::GatewayHost(std::filesystem::path folder, std::filesystem::path state, std::string origin,
                         std::string store)
    : folder_(std::move(folder)), state_(std::move(state)), origin_(std::move(origin)), store_(std::move(store)) {}

std::filesystem::path hostPlayersCommand() {
  return std::filesystem::path(gameProgram()).parent_path() / "mossglen-host-players";
}

void importCharacter(const std::string& store, const std::filesystem::path& scratch, const std::string& name,
                     const SavedCharacter& character) {
  // Each name gets a folder of its own under the scratch folder, so several characters can be
  // imported in one test. The character reaches the database through the admin command, and a
  // failed import is recorded without stopping the caller.
  const std::filesystem::path folder = scratch / ("import-" + name);
  saveCharacterIn(folder, character);
  const CommandResult imported =
      runCommand(shellQuote((std::filesystem::path(gameProgram()).parent_path() / "mossglen-store").string()) +
                 " --store=" + shellQuote(store) + " --player=" + shellQuote(name) + " --import=" +
                 shellQuote(folder.string()));
  EXPECT_EQ(imported.status, 0) << imported.output;
}

GatewayHost::~GatewayHost() {
  if (pid_ > 0) stop();
}

bool GatewayHost::start() {
  std::filesystem::create_directories(folder_);
  // Remembered before the loop, because the first attempt fills origin_. Without it, a second
  // attempt on port 4002 would still announce the origin made for port 4001.
  const bool ownOrigin = origin_.empty();
  // A free port is only found, not reserved, so another program can take it before the gateway
  // binds it; each new attempt picks another. A gateway that already runs is left as it is and
  // start returns true.
  for (int attempt = 0; attempt < 5 && pid_ < 0; ++attempt) {
    port_ = freePort();
    if (ownOrigin) origin_ = "http://127.0.0.1:" + std::to_string(port_);
    std::vector<std::string> command{node(),
                                     gatewayCommand(),
                                     "serve",
                                     "--state=" + state_.string(),
                                     "--listen=127.0.0.1",
                                     "--port=" + std::to_string(port_),
                                     "--game=" + gameProgram(),
                                     "--origin=" + origin_,
                                     "--sign-ups-per-hour=10",
                                     // Every player of the tests comes from 127.0.0.1, and
                                     // through HAProxy from its address: the load's players too.
                                     "--max-per-address=1000"};
    // Without a store the gateway gets neither database option; admin makes the same choice, so
    // the command and the server it manages agree.
    if (!store_.empty()) {
      command.push_back("--store=" + store_);
      command.push_back("--host-players=" + hostPlayersCommand().string());
    }
    const pid_t pid = spawn(command, folder_ / "gateway.log");
    if (listening(pid, port_)) {
      // Set only once the gateway listens, so a positive pid_ means a gateway that came up. In the
      // other branch, signal 0 merely asks whether the process still exists: one that ended was
      // already collected by listening, and one that hangs is ended before the next attempt.
      pid_ = pid;
    } else if (::kill(pid, 0) == 0) {
      endProcess(pid, 2s);
    }
  }
  if (pid_ < 0) error_ = "the gateway did not start; its log:\n" + log();
  return pid_ > 0;
}

CommandResult GatewayHost::admin(const std::string& arguments) const {
  // The command gets the same state folder, origin and store as the server, so what it changes is
  // what the running gateway sees.
  const std::string database =
      store_.empty() ? ""
                     : " --store=" + shellQuote(store_) + " --host-players=" + shellQuote(hostPlayersCommand().string());
  return runCommand(shellQuote(node()) + " " + shellQuote(gatewayCommand()) + " " + arguments +
                    " --state=" + shellQuote(state_.string()) + " --url=" + shellQuote(origin_) + database);
}

std::string GatewayHost::addPlayer(const std::string& name) const {
  const CommandResult added = admin("add-player " + shellQuote(name));
  // The token is whatever follows the first '#' in the output: an output ending in "#abc" and a
  // newline gives "abc". The line end is cut because the token later becomes an argument of the
  // web player. On failure the test is marked failed and an empty token returned.
  const std::size_t hash = added.output.find('#');
  if (added.status != 0 || hash == std::string::npos) {
    ADD_FAILURE() << "adding " << name << " on the gateway: " << added.output;
    return "";
  }
  std::string token = added.output.substr(hash + 1);
  while (!token.empty() && (token.back() == '\n' || token.back() == '\r')) token.pop_back();
  return token;
}

std::vector<pid_t> GatewayHost::games() const { return gamesBelow(pid_); }

std::string GatewayHost::log() const { return fileBytes(folder_ / "gateway.log"); }

void GatewayHost::kill() {
  if (pid_ < 0) return;
  killTree(pid_);
  // Marks the gateway as gone, so the destructor does not signal an old pid and start can launch
  // it again.
  pid_ = -1;
}

// Returns the gateway's own exit status, so a test can tell an orderly end from a forced one: 137
// means the 15 seconds ran out.
int GatewayHost::stop() {
  // The gateway ends its games itself, within 6 s of a hang-up.
  const int status = endProcess(pid_, 15s);
  pid_ = -1;
  return status;
}

HaproxyFront::~HaproxyFront() {
  if (pid_ > 0) endProcess(pid_, 5s);
}

void HaproxyFront::choosePorts() {
  sshPort_ = freePort();
  // The first port is not held open, so the second search may return the same number; it repeats
  // until they differ. Both ports must be chosen before start writes them into the configuration.
  do webPort_ = freePort();
  while (webPort_ == sshPort_);
}

// Both vectors need at least two ports, in the order host1, host2 and gateway1, gateway2; a
// shorter one makes at() throw.
bool HaproxyFront::start(const std::vector<int>& sshPorts, const std::vector<int>& gatewayPorts) {
  const std::filesystem::path example = std::filesystem::path(std::getenv("MOSSGLEN_HOST_DIR")) / "haproxy.cfg";
  std::string config = fileBytes(example);
  // Keeps the server names that allUp looks for, and the check keyword, without which HAProxy
  // would not test whether a server is up.
  const auto server = [](const std::string& name, int port) {
    return "\tserver " + name + " 127.0.0.1:" + std::to_string(port) + " check";
  };
  // The example as shipped, on loopback: plain HTTP (no certificate here),
  // and the hosts of this test.
  const bool shaped = replaceLine(config, "\tbind :22", "\tbind 127.0.0.1:" + std::to_string(sshPort_)) &&
                      replaceLine(config, "\tbind :443 ", "\t# (TLS ends here on a real front)") &&
                      replaceLine(config, "\tbind :80", "\tbind 127.0.0.1:" + std::to_string(webPort_)) &&
                      replaceLine(config, "\thttp-request redirect scheme https", "") &&
                      replaceLine(config, "\tserver host1 ", server("host1", sshPorts.at(0))) &&
                      replaceLine(config, "\tserver host2 ", server("host2", sshPorts.at(1))) &&
                      replaceLine(config, "\tserver gateway1 ", server("gateway1", gatewayPorts.at(0))) &&
                      replaceLine(config, "\tserver gateway2 ", server("gateway2", gatewayPorts.at(1)));
  // The replacements stop at the first line not found. Nothing has been written or started by
  // then, so a changed example fails here with its path instead of running with ports or hosts of
  // the real setup.
  if (!shaped) {
    error_ = example.string() + " does not have the bind and server lines this test replaces";
    return false;
  }
  // In place of Debian's global section: no chroot or user (an unprivileged
  // front needs neither), the log on standard error, a stats socket here.
  config = "global\n\tlog stderr format raw local0 info\n\tmaxconn 2000\n\tstats socket " +
           (folder_ / "haproxy.sock").string() + " mode 600 level admin\n\n" + config;
  writeFile(folder_ / "haproxy.cfg", config);
  // With -db HAProxy stays in the foreground, so this pid is the proxy itself and can be watched
  // and ended.
  pid_ = spawn({kHaproxy, "-db", "-f", (folder_ / "haproxy.cfg").string()}, folder_ / "haproxy.log");
  if (!listening(pid_, sshPort_) || !listening(pid_, webPort_)) {
    error_ = "HAProxy did not start; its log:\n" + fileBytes(folder_ / "haproxy.log");
    return false;
  }
  return true;
}

// Asks HAProxy for its statistics over its Unix socket and maps each server's name to its status.
// If the socket cannot be reached the map is empty, which allUp takes as not ready, so polling
// simply goes on.
std::map<std::string, std::string> HaproxyFront::serverStates() const {
  std::map<std::string, std::string> states;
  const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string path = (folder_ / "haproxy.sock").string();
  // sun_path is a fixed array and the path needs a zero byte after it, so a path exactly as long
  // as the array is too long. The zeroed address already supplies that byte.
  if (s < 0 || path.size() >= sizeof address.sun_path) return states;
  path.copy(address.sun_path, path.size());
  std::string answer;
  if (::connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      ::write(s, "show stat\n", 10) == 10) {
    char buffer[4096];
    // HAProxy closes the connection after answering, so reading until the end of the stream
    // collects the whole table, however many pieces it comes in.
    for (ssize_t got; (got = ::read(s, buffer, sizeof buffer)) > 0;) answer.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(s);
  // CSV: "# pxname,svname,...,status,..." then a line per proxy and server.
  std::istringstream lines(answer);
  std::string line;
  // Zero stands for no heading seen yet. That works because the first column is the proxy's name,
  // so the status is never at index 0.
  std::size_t statusColumn = 0;
  const auto fields = [](const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    // Empty fields between commas are kept, so positions in a row match those in the heading.
    for (std::string field; std::getline(in, field, ',');) out.push_back(field);
    return out;
  };
  while (std::getline(lines, line)) {
    if (line.rfind("# ", 0) == 0) {
      const std::vector<std::string> names = fields(line.substr(2));
      for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] == "status") statusColumn = i;
      }
      continue;
    }
    const std::vector<std::string> row = fields(line);
    // A heading "# pxname,svname,status" sets statusColumn to 2, and the row "games,host1,UP" then
    // stores "UP" under "host1". Requiring more fields than a positive statusColumn also
    // guarantees that row[1] exists. The FRONTEND and BACKEND rows are totals of a proxy, not
    // servers.
    if (row.size() > statusColumn && statusColumn > 0 && row[1] != "FRONTEND" && row[1] != "BACKEND") {
      states[row[1]] = row[statusColumn];
    }
  }
  return states;
}

// Waits for each prompt before typing, since a key sent early could be taken by the screen before
// it. A failed ASSERT leaves only this function, so a caller that must not go on has to check for
// a fatal failure itself.
void createCharacter(const TmuxSession& game, const std::string& name) {
  ASSERT_TRUE(game.waitFor("Press a key, bub")) << game.pane();
  game.type("y");
  ASSERT_TRUE(game.waitFor("What's your name bub?")) << game.pane();
  game.type(name);
  game.press("Enter");
  ASSERT_TRUE(game.waitFor(name + "? Are you sure?")) << game.pane();
  game.type("y");
  ASSERT_TRUE(game.waitFor("(F/M)")) << game.pane();
  game.type("f");
  ASSERT_TRUE(game.waitFor("Ya want these?")) << game.pane();
  game.type("y");
  ASSERT_TRUE(game.waitFor("<MORE>")) << game.pane();
  game.type(" ");
  ASSERT_TRUE(game.waitFor(name + "'s Stats")) << game.pane();
  game.type(" ");
  ASSERT_TRUE(game.waitFor("Your choice, " + name + "?")) << game.pane();
}

// A later start of `name`: the weather, the stats of its last save, the town.
void startsWithTheSavedCharacter(const TmuxSession& game, const std::string& name) {
  ASSERT_TRUE(game.waitFor(" Today's Weather")) << game.pane();
  game.type(" ");
  ASSERT_TRUE(game.waitFor(name + "'s Stats")) << game.pane();
  game.type(" ");
  ASSERT_TRUE(game.waitFor("Your choice, " + name + "?")) << game.pane();
}

void ClusterTest::SetUp() {
  // Skipping returns from SetUp with the members still empty, which is why TearDown tests them
  // before use.
  if (const std::string missing = clusterMissing(); !missing.empty()) GTEST_SKIP() << "missing: " << missing;
  if (const std::string why = support::PgServer::unavailable(); !why.empty()) GTEST_SKIP() << why;
  database = std::make_unique<support::PgServer>();
  // The socket's folder as a URI's host: plain characters only, so that it
  // may stand in a key's command line.
  store = "postgresql://mossglen@";
  // A plain slash would end the host part of the URI, so each is percent-encoded: "/tmp/pg"
  // becomes "%2Ftmp%2Fpg". libpq decodes it and takes a host beginning with a slash as a socket
  // folder.
  for (const char c : database->folder().string()) store += c == '/' ? std::string("%2F") : std::string(1, c);
  store += "/postgres";
  {
    // The tables must exist before any host uses the store. The inner block closes this connection
    // again before the hosts start.
    save::pg::Connection connection = save::connectToStore(store);
    save::upgradeSchema(connection);
  }
  // sshd runs the keys' command as an account of its own: as root, the
  // unprivileged account the database server runs as.
  const std::string keysUser = ::geteuid() == 0 ? "mossglen-test" : runCommand("id -un").output;
  // One host key for both SSH hosts, as a front needs.
  const std::filesystem::path hostKey = folder.path() / "host_key";
  ASSERT_EQ(runCommand("ssh-keygen -q -t ed25519 -N '' -C cluster -f " + shellQuote(hostKey.string())).status, 0);
  front = std::make_unique<HaproxyFront>(folder.path() / "haproxy");
  std::filesystem::create_directories(folder.path() / "haproxy");
  front->choosePorts();
  for (std::size_t i = 0; i < 2; ++i) {
    ssh_[i] = std::make_unique<SshHost>();
    ssh_[i]->useHostKey(hostKey);
    // The output of id ends in a newline, which must not reach the configuration. "mossglen-test"
    // has none, so find gives npos and substr keeps the whole name.
    ssh_[i]->useStore(store, keysUser.substr(0, keysUser.find('\n')));
    ASSERT_TRUE(ssh_[i]->start()) << ssh_[i]->error();
    // Each gateway has a state folder of its own, so what the two share goes through the database,
    // as it would on separate machines.
    const std::filesystem::path gatewayFolder = folder.path() / ("gateway" + std::to_string(i + 1));
    gateways_[i] = std::make_unique<GatewayHost>(gatewayFolder, gatewayFolder / "state", front->origin(), store);
    ASSERT_TRUE(gateways_[i]->start()) << gateways_[i]->error();
  }
  ASSERT_TRUE(front->start({ssh(0).port(), ssh(1).port()}, {gateway(0).port(), gateway(1).port()}))
      << front->error();
  // An open port on the front says nothing about the servers behind it, so the tests wait until
  // its health checks have passed for all four.
  ASSERT_TRUE(pollUntil([&] { return allUp(); }, kScreenWait)) << "HAProxy's checks never found every host up";
}

void ClusterTest::TearDown() {
  // The logs lie in the test's own folder, so they are printed while it still exists, and only for
  // a failed test. A gateway can be null here when SetUp stopped partway.
  if (HasFailure() && front) {
    std::cerr << "HAProxy's log:\n" << fileBytes(folder.path() / "haproxy" / "haproxy.log");
    for (const auto& each : gateways_) {
      if (each) std::cerr << "a gateway's log:\n" << each->log();
    }
  }
}

bool ClusterTest::allUp() const {
  const std::map<std::string, std::string> states = front->serverStates();
  for (const char* name : {"host1", "host2", "gateway1", "gateway2"}) {
    const auto state = states.find(name);
    // Only the exact text "UP" counts: HAProxy shows a server whose checks are still being counted
    // as, for example, "UP 1/3", and that one is not settled yet.
    if (state == states.end() || state->second != "UP") return false;
  }
  return true;
}

namespace {

template <typename Host>
int playing(const std::array<std::unique_ptr<Host>, 2>& hosts) {
  int found = -1;
  for (int i = 0; i < 2; ++i) {
    if (hosts[static_cast<std::size_t>(i)]->games().empty()) continue;
    // The result is the index of the one host with games, -1 when neither has any and -2 when both
    // do: with games on both, found goes from -1 to 0 and then to -2. A test expecting a single
    // host thus fails on either odd case.
    found = found == -1 ? i : -2;
  }
  return found;
}

}  // namespace

int ClusterTest::sshHostPlaying() const { return playing(ssh_); }
int ClusterTest::gatewayPlaying() const { return playing(gateways_); }

std::unique_ptr<TmuxSession> ClusterTest::sshPlayer(const std::filesystem::path& key) const {
  // The known host of the front is host 1's key, which both show.
  return std::make_unique<TmuxSession>(folder.path(), ssh(0).sshThrough(front->sshPort(), key));
}

std::string webPlayerCommand(const std::string& origin, const std::string& token, const std::string& target) {
  // NODE_PATH is written into the command, so the script finds its modules whatever environment
  // the terminal session has. An empty target is left out altogether rather than passed as an
  // empty argument.
  return "env NODE_PATH=" + shellQuote(fromEnvironment("NODE_PATH")) + " " + shellQuote(node()) + " " +
         shellQuote(webPlayerScript().string()) + " " + shellQuote(origin) + " " + shellQuote(token) +
         (target.empty() ? "" : " " + shellQuote(target));
}

CommandResult webSignUp(const std::string& origin, const std::string& target, const std::string& name) {
  // The values are passed as arguments, not pasted into the script, so a quote in a name cannot
  // break it. With -e there is no script path in argv, hence slice(1). The output is the status,
  // then "cookie" or "none", then the body, such as "403 none" and a reason.
  const char* script =
      "const [origin, target, name] = process.argv.slice(1);"
      "fetch(`${target}/sign-up`, { method: 'POST', headers: { Origin: origin }, body: name })"
      ".then(async (r) => console.log(r.status, r.headers.get('set-cookie') ? 'cookie' : 'none', await r.text()))";
  return runCommand(shellQuote(node()) + " -e " + shellQuote(script) + " " + shellQuote(origin) + " " +
                    shellQuote(target) + " " + shellQuote(name));
}

// Goes past HAProxy to one chosen host, so a test can decide where the game runs.
std::unique_ptr<TmuxSession> ClusterTest::sshPlayerOn(int host, const std::filesystem::path& key) const {
  return std::make_unique<TmuxSession>(folder.path(), ssh(host).ssh(key));
}

std::unique_ptr<TmuxSession> ClusterTest::webPlayerOn(int host, const std::string& token) const {
  // The origin stays the front's even though the connection goes straight to one gateway, because
  // that is the origin the gateways were started with.
  return std::make_unique<TmuxSession>(
      folder.path(), webPlayerCommand(front->origin(), token, "http://127.0.0.1:" + std::to_string(gateway(host).port())));
}

int ClusterTest::gameLocks() const {
  save::pg::Connection connection = save::connectToStore(store);
  // pg_locks covers the whole database server, so this counts the locks of games on every host.
  // Those still waiting for a lock are left out by granted.
  return std::stoi(std::string(
      connection
          .exec("SELECT count(*) FROM pg_locks WHERE locktype = 'advisory' AND classid = $1 AND granted",
                {save::pg::Param::text(std::to_string(save::kLockClass))})
          .value(0, 0)));
}

std::unique_ptr<TmuxSession> ClusterTest::webPlayer(const std::string& token) const {
  return std::make_unique<TmuxSession>(folder.path(), webPlayerCommand(front->origin(), token));
}

}  // namespace e2e
