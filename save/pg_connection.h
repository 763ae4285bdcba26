// A thin owner of libpq's connection and results: each is freed by its
// destructor, every query goes through PQexecParams with its values as
// parameters (no query is ever built from text), and every failure is one
// line that names the server's or the library's reason.
//
// Offered to: the database store and its admin command, and the tests that
// set up a database. Only this file and its .cpp include libpq's header.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct pg_conn;
struct pg_result;

namespace save::pg {

// A failure of the connection or of a query: one line, its control bytes
// shown as escapes, such as "server closed the connection unexpectedly".
class Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The first non-empty line of a libpq message, without the severity prefix
// ("FATAL:  ", "ERROR:  ") and with control bytes made visible.
std::string oneLine(std::string_view message);

// One parameter of a query: text, or bytes sent as they are (bytea).
struct Param {
  std::string_view value;
  bool binary = false;

  static Param text(std::string_view value) { return Param{value, false}; }
  static Param bytes(std::string_view value) { return Param{value, true}; }
};

class Result {
 public:
  explicit Result(pg_result* result);
  int rows() const;
  bool isNull(int row, int column) const;
  // The value as the server sent it: the text of a text column, or the
  // bytes of a column asked for in binary form.
  std::string_view value(int row, int column) const;

 private:
  struct Free {
    void operator()(pg_result* result) const;
  };
  std::unique_ptr<pg_result, Free> result_;
};

// How the columns of a result come back.
enum class Columns { Text, Binary };

class Connection {
 public:
  // Opens the connection `conninfo` names (a libpq connection string or URI,
  // service=NAME included), with `settings` (keyword, value) put over what it
  // says. Throws Error when the server cannot be reached or refuses.
  static Connection open(const std::string& conninfo,
                         const std::vector<std::pair<std::string, std::string>>& settings = {});

  // Runs one statement with its parameters. Throws Error when it fails or the
  // connection is lost.
  Result exec(const char* sql, const std::vector<Param>& params = {}, Columns columns = Columns::Text);

  // The server's process for this session (to find it in pg_stat_activity).
  int serverPid() const;

 private:
  struct Finish {
    void operator()(pg_conn* connection) const;
  };
  explicit Connection(pg_conn* connection) : connection_(connection) {}
  std::unique_ptr<pg_conn, Finish> connection_;
};

// Why a connection string is refused, or "" when it is taken: one that does
// not parse, one that carries a password (it belongs in .pgpass or a service
// file, not on a command line) or server options (they would change how the
// session behaves, from search_path to the game's own settings).
std::string refusedConnectionString(const std::string& conninfo);

}  // namespace save::pg
