// A private PostgreSQL server for a test or a benchmark: a fresh cluster
// made by initdb in a temporary folder, served by postgres on a Unix socket
// in that folder (and on no TCP port, unless asked for one on 127.0.0.1),
// stopped by its pid.
//
// Offered to: the database store's tests and benchmarks. initdb refuses to
// run as root, so under root the server runs as the unprivileged account
// mossglen-test (scripts/install-deps.sh makes it), and the folder belongs to
// it; as any other user the server runs as that user. Sessions reach it
// without a password (trust on its own socket, in a folder only its owner and
// root can enter).
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>

namespace support {

class PgServer {
 public:
  // Why no server can be started here ("" when one can): no PostgreSQL
  // server installed, or running as root with no mossglen-test account.
  // Tests skip with this reason.
  static std::string unavailable();

  // Makes the cluster and starts the server; throws std::runtime_error with
  // the server's log when it does not come up. A server that is not
  // `durable` never flushes to the disk (the tests stop the server, never the
  // machine); a durable one flushes every commit, for figures beside the
  // folder store's flushed saves.
  // With `tcp`, it also listens on 127.0.0.1, on a free port.
  explicit PgServer(bool durable = false, bool tcp = false);
  ~PgServer();  // stops the server and removes the folder
  PgServer(const PgServer&) = delete;
  PgServer& operator=(const PgServer&) = delete;

  // The connection string of the database "postgres" as the superuser.
  std::string conninfo() const;
  // The same over TCP, for a server started with `tcp`.
  std::string tcpConninfo() const;
  // The folder that holds the socket (and the cluster, in data/).
  const std::filesystem::path& folder() const { return folder_; }

  // Stops the server: `immediate` as a crash would (SIGQUIT), else a fast
  // shutdown that ends every session (SIGINT). Waits for it to exit.
  void stop(bool immediate = false);
  // Starts it again on the same cluster; waits until it takes connections.
  void start();
  bool running() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }

  // The server's log so far, for a failure message.
  std::string log() const;

 private:
  std::filesystem::path folder_;
  bool durable_;
  int port_ = 0;  // on 127.0.0.1, or 0
  pid_t pid_ = -1;
};

}  // namespace support
