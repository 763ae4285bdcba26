#include "save/pg_connection.h"

#include <libpq-fe.h>

#include <climits>

#include "console/common/visible_text.h"

namespace save::pg {

std::string oneLine(std::string_view message) {
  std::string_view line;
  while (!message.empty()) {
    const std::size_t end = message.find('\n');
    line = message.substr(0, end);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.remove_suffix(1);
    if (!line.empty()) break;
    message = end == std::string_view::npos ? std::string_view() : message.substr(end + 1);
  }
  for (const std::string_view prefix : {"FATAL:  ", "ERROR:  ", "PANIC:  "}) {
    if (line.substr(0, prefix.size()) == prefix) line.remove_prefix(prefix.size());
  }
  if (line.empty()) return "no reason given";
  return console::visibleText(line);
}

Result::Result(pg_result* result) : result_(result) {}

void Result::Free::operator()(pg_result* result) const { PQclear(result); }

int Result::rows() const { return PQntuples(result_.get()); }

bool Result::isNull(int row, int column) const { return PQgetisnull(result_.get(), row, column) != 0; }

std::string_view Result::value(int row, int column) const {
  return {PQgetvalue(result_.get(), row, column), static_cast<std::size_t>(PQgetlength(result_.get(), row, column))};
}

void Connection::Finish::operator()(pg_conn* connection) const { PQfinish(connection); }

Connection Connection::open(const std::string& conninfo,
                            const std::vector<std::pair<std::string, std::string>>& settings) {
  // The connection string comes first as dbname, which libpq expands; the
  // settings after it take the place of what it says.
  std::vector<const char*> keywords{"dbname"};
  std::vector<const char*> values{conninfo.c_str()};
  for (const auto& [keyword, value] : settings) {
    keywords.push_back(keyword.c_str());
    values.push_back(value.c_str());
  }
  keywords.push_back(nullptr);
  values.push_back(nullptr);
  Connection connection(PQconnectdbParams(keywords.data(), values.data(), 1));
  if (!connection.connection_) throw Error("out of memory");
  if (PQstatus(connection.connection_.get()) != CONNECTION_OK)
    throw Error(oneLine(PQerrorMessage(connection.connection_.get())));
  // The server's notices ("terminating connection due to ...") would go to
  // standard error, over the game's screen: every failure that matters comes
  // back as an Error instead.
  PQsetNoticeProcessor(connection.connection_.get(), [](void*, const char*) {}, nullptr);
  return connection;
}

Result Connection::exec(const char* sql, const std::vector<Param>& params, Columns columns) {
  std::vector<const char*> values;
  std::vector<int> lengths;
  std::vector<int> formats;
  for (const Param& param : params) {
    if (param.value.size() > static_cast<std::size_t>(INT_MAX)) throw Error("a value too large to send");
    // Never a null pointer: libpq would send SQL NULL for an empty value.
    values.push_back(param.value.data() != nullptr ? param.value.data() : "");
    lengths.push_back(static_cast<int>(param.value.size()));
    formats.push_back(param.binary ? 1 : 0);
  }
  PGresult* raw = PQexecParams(connection_.get(), sql, static_cast<int>(params.size()), nullptr, values.data(),
                               lengths.data(), formats.data(), columns == Columns::Binary ? 1 : 0);
  Result result(raw);
  // A null result (out of memory, a lost connection) has the status of a
  // fatal error, and its reason is the connection's.
  const ExecStatusType status = PQresultStatus(raw);
  if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
    const char* reason = raw != nullptr ? PQresultErrorMessage(raw) : "";
    throw Error(oneLine(reason[0] != '\0' ? reason : PQerrorMessage(connection_.get())));
  }
  return result;
}

int Connection::serverPid() const { return PQbackendPID(connection_.get()); }

std::string refusedConnectionString(const std::string& conninfo) {
  char* error = nullptr;
  PQconninfoOption* options = PQconninfoParse(conninfo.c_str(), &error);
  if (options == nullptr) {
    std::string reason = error != nullptr ? "the store is not a connection string: " + oneLine(error)
                                          : std::string("out of memory");
    PQfreemem(error);
    return reason;
  }
  std::string reason;
  for (const PQconninfoOption* option = options; option->keyword != nullptr && reason.empty(); ++option) {
    if (option->val == nullptr) continue;
    const std::string_view keyword = option->keyword;
    if (keyword == "password")
      reason = "the store carries a password: keep it in ~/.pgpass or a service file instead";
    else if (keyword == "options")
      reason = "the store carries server options, which the game does not take";
  }
  PQconninfoFree(options);
  return reason;
}

}  // namespace save::pg
