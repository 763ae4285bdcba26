/*
 * Runs a throwaway PostgreSQL cluster from a child process, in its own folder under /tmp. The
 * constructor makes the folder, runs initdb to its end and then calls start(), which launches
 * postgres and tries real connections until one opens. pid_ ties the rest together: above 0 it is
 * a child still to be reaped, and stop() or a server that exits during start() sets it back to -1.
 * initdb and postgres write to one log file, which the errors about either of them quote.
 */
#include "support/pg_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <vector>

#include "save/pg_connection.h"

namespace support {

namespace {

constexpr const char* kAccount = "mossglen-test";
constexpr const char* kSuperuser = "mossglen";

// The bin folder of the newest PostgreSQL server installed, Debian's way.
std::optional<std::filesystem::path> serverBinaries() {
  std::optional<std::filesystem::path> newest;
  int newestVersion = -1;
  std::error_code error;
  // A missing folder sets the error code instead of throwing, so the loop is skipped and the
  // result stays empty.
  for (std::filesystem::directory_iterator entry("/usr/lib/postgresql", error), end; !error && entry != end;
       entry.increment(error)) {
    const std::filesystem::path bin = entry->path() / "bin";
    if (!std::filesystem::exists(bin / "postgres") || !std::filesystem::exists(bin / "initdb")) continue;
    // Versions are compared as numbers, since as text "9" would sort after "16".
    const int version = std::atoi(entry->path().filename().c_str());
    if (version > newestVersion) {
      newestVersion = version;
      newest = bin;
    }
  }
  return newest;
}

// The account the server runs as when this process is root.
const passwd* serverAccount() { return ::geteuid() == 0 ? ::getpwnam(kAccount) : nullptr; }

// Runs `arguments` with output to `log`, as the server's account when root;
// `wait` for it to end (its exit status), or else its pid.
int run(const std::vector<std::string>& arguments, const std::filesystem::path& log, bool wait) {
  const passwd* account = serverAccount();
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid < 0) throw std::system_error(errno, std::generic_category(), "fork");
  if (pid == 0) {
    const int in = ::open("/dev/null", O_RDONLY);
    // Opened before the change of account, and appended to, so the output of initdb and of each
    // later start follows on in one file.
    const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (in < 0 || out < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 || ::dup2(out, 2) < 0) ::_exit(126);
    // Its own process group, so that a terminal's signals meant for the
    // test leave the server to be stopped by the test.
    ::setpgid(0, 0);
    // Groups go first and the user last: after setuid the process no longer has the right to
    // change its groups.
    if (account != nullptr &&
        (::setgroups(0, nullptr) != 0 || ::setgid(account->pw_gid) != 0 || ::setuid(account->pw_uid) != 0)) {
      ::_exit(126);
    }
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  if (!wait) return pid;
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // A child killed by a signal gives 128 plus the signal's number, as a shell does: SIGKILL (9)
  // gives 137. The child's own set-up failures give 126, and a failed execv 127.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// A port on 127.0.0.1 that no one listens on now, below the range the
// system hands out for port 0, so that another test's server asking for any
// free port cannot be given the same one in the moment before ours binds it.
int freePort() {
  std::random_device seed;
  std::uniform_int_distribution<int> ports(20000, 29999);
  for (int attempt = 0; attempt < 100; ++attempt) {
    const int port = ports(seed);
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) throw std::system_error(errno, std::generic_category(), "socket");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    const bool free = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    if (free) return port;
  }
  throw std::runtime_error("no free port between 20000 and 29999");
}

}  // namespace

std::string PgServer::unavailable() {
  if (!serverBinaries()) return "no PostgreSQL server is installed (/usr/lib/postgresql/*/bin/postgres)";
  if (::geteuid() == 0 && serverAccount() == nullptr)
    return std::string("running as root with no account ") + kAccount + " to run the server as";
  return "";
}

PgServer::PgServer(bool durable, bool tcp) : durable_(durable), port_(tcp ? freePort() : 0) {
  if (const std::string reason = unavailable(); !reason.empty()) throw std::runtime_error(reason);
  // Under /tmp, which every account can reach, and short enough for the
  // socket's path.
  std::string pattern = "/tmp/mossglen-pg-XXXXXX";
  // mkdtemp fills in the X's in place and makes the folder open to its owner alone, so under root
  // it must change hands before initdb, running as the other account, can write there.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::system_error(errno, std::generic_category(), "mkdtemp");
  folder_ = pattern;
  if (const passwd* account = serverAccount();
      account != nullptr && ::chown(folder_.c_str(), account->pw_uid, account->pw_gid) != 0) {
    throw std::system_error(errno, std::generic_category(), "chown " + folder_.string());
  }
  const std::filesystem::path bin = *serverBinaries();
  const int status = run({(bin / "initdb").string(), "-D", (folder_ / "data").string(), "-U", kSuperuser, "-A", "trust",
                          "-E", "UTF8", "--locale=C", "--no-sync"},
                         folder_ / "log", true);
  if (status != 0) throw std::runtime_error("initdb failed (" + std::to_string(status) + "):\n" + log());
  start();
}

PgServer::~PgServer() {
  // The server must have exited before its files are removed. The error_code form of remove_all
  // reports a failed removal without throwing out of the destructor.
  if (running()) stop();
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

std::string PgServer::conninfo() const {
  // libpq takes a host that begins with a slash as the folder of a Unix socket. The port is part
  // of the socket's file name, so the 5432 used without TCP must match the one start() passes.
  return "host=" + folder_.string() + " port=" + std::to_string(port_ != 0 ? port_ : 5432) +
         " dbname=postgres user=" + kSuperuser;
}

std::string PgServer::tcpConninfo() const {
  return "host=127.0.0.1 port=" + std::to_string(port_) + " dbname=postgres user=" + kSuperuser;
}

void PgServer::start() {
  const std::filesystem::path bin = *serverBinaries();
  std::vector<std::string> command{(bin / "postgres").string(), "-D", (folder_ / "data").string(), "-k",
                                   folder_.string(), "-c",
                                   port_ != 0 ? "listen_addresses=127.0.0.1" : "listen_addresses=", "-c",
                                   "port=" + std::to_string(port_ != 0 ? port_ : 5432), "-c", "max_connections=260",
                                   "-c", "shared_buffers=32MB"};
  if (!durable_) command.insert(command.end(), {"-c", "fsync=off"});
  pid_ = run(command, folder_ / "log", false);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (true) {
    try {
      save::pg::Connection::open(conninfo());
      return;
    } catch (const save::pg::Error&) {
    }
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      // waitpid has reaped the child, so its pid is forgotten at once; a later stop() would
      // otherwise signal a number that may by then belong to another process.
      pid_ = -1;
      throw std::runtime_error("the server exited at its start:\n" + log());
    }
    if (std::chrono::steady_clock::now() > deadline) {
      // When the constructor called start(), a throw means the destructor will not run, so the
      // server is stopped first.
      stop(true);
      throw std::runtime_error("the server did not take connections within 60 s:\n" + log());
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

void PgServer::stop(bool immediate) {
  // kill takes 0 as the caller's own process group and -1 as every process it may signal, so
  // neither value may get past here.
  if (pid_ <= 0) return;
  ::kill(pid_, immediate ? SIGQUIT : SIGINT);
  int status = 0;
  while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  pid_ = -1;
}

std::string PgServer::log() const {
  std::ifstream in(folder_ / "log");
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace support
