/*
 * Talks to PostgreSQL through libpq. Connection and Result own libpq's objects and free them
 * through the same function table that the other calls use, so the library stays loaded once it is
 * there. Connection::open gives a connected object or throws, and exec gives a Result only for a
 * statement that succeeded, so callers have no status to check. Reasons that come from libpq pass
 * through oneLine before they reach an Error.
 */
#include "save/pg_connection.h"

#include <dlfcn.h>
#include <libpq-fe.h>

#include <climits>

#include "console/common/visible_text.h"

namespace save::pg {

namespace {

// libpq, loaded at its first use: a game in a folder never maps it (nor the
// two dozen libraries it brings, whose loading would double the game's
// start-up).
struct Libpq {
  // decltype takes the type from libpq's header without using the symbol, so these fields need no
  // link to the library.
  decltype(&PQconnectdbParams) connectdbParams;
  decltype(&PQstatus) status;
  decltype(&PQerrorMessage) errorMessage;
  decltype(&PQsetNoticeProcessor) setNoticeProcessor;
  decltype(&PQfinish) finish;
  decltype(&PQexecParams) execParams;
  decltype(&PQresultStatus) resultStatus;
  decltype(&PQresultErrorMessage) resultErrorMessage;
  decltype(&PQclear) clear;
  decltype(&PQntuples) ntuples;
  decltype(&PQgetisnull) getisnull;
  decltype(&PQgetvalue) getvalue;
  decltype(&PQgetlength) getlength;
  decltype(&PQbackendPID) backendPID;
  decltype(&PQconninfoParse) conninfoParse;
  decltype(&PQconninfoFree) conninfoFree;
  decltype(&PQfreemem) freemem;
};

// Function is deduced from the field, so the cast fits the prototype. Only the first missing name
// is kept.
template <typename Function>
void find(void* library, const char* name, Function& function, std::string& missing) {
  function = reinterpret_cast<Function>(::dlsym(library, name));
  if (function == nullptr && missing.empty()) missing = name;
}

// Throws Error when libpq cannot be loaded.
const Libpq& libpq() {
  // Runs once, at the first call, and its outcome stays: after a failed load, later calls throw
  // without trying again.
  static const Libpq* const loaded = []() -> const Libpq* {
    // The handle is never closed, since the pointers taken from it are used for as long as the
    // program runs.
    void* library = ::dlopen("libpq.so.5", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return nullptr;
    static Libpq functions{};
    std::string missing;
    find(library, "PQconnectdbParams", functions.connectdbParams, missing);
    find(library, "PQstatus", functions.status, missing);
    find(library, "PQerrorMessage", functions.errorMessage, missing);
    find(library, "PQsetNoticeProcessor", functions.setNoticeProcessor, missing);
    find(library, "PQfinish", functions.finish, missing);
    find(library, "PQexecParams", functions.execParams, missing);
    find(library, "PQresultStatus", functions.resultStatus, missing);
    find(library, "PQresultErrorMessage", functions.resultErrorMessage, missing);
    find(library, "PQclear", functions.clear, missing);
    find(library, "PQntuples", functions.ntuples, missing);
    find(library, "PQgetisnull", functions.getisnull, missing);
    find(library, "PQgetvalue", functions.getvalue, missing);
    find(library, "PQgetlength", functions.getlength, missing);
    find(library, "PQbackendPID", functions.backendPID, missing);
    find(library, "PQconninfoParse", functions.conninfoParse, missing);
    find(library, "PQconninfoFree", functions.conninfoFree, missing);
    find(library, "PQfreemem", functions.freemem, missing);
    // One missing function refuses the whole library, so no caller has to test a pointer.
    return missing.empty() ? &functions : nullptr;
  }();
  if (loaded == nullptr) throw Error("cannot load libpq.so.5, PostgreSQL's client library (Debian's libpq5)");
  return *loaded;
}

}  // namespace

// Takes the first line that is not blank, drops its severity and escapes the rest: "\nFATAL:  no
// such role\nmore" gives "no such role".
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

void Result::Free::operator()(pg_result* result) const { libpq().clear(result); }

int Result::rows() const { return libpq().ntuples(result_.get()); }

bool Result::isNull(int row, int column) const { return libpq().getisnull(result_.get(), row, column) != 0; }

// The view points into the result and is valid no longer than it. The length is asked for, so zero
// bytes in binary columns are kept. SQL NULL reads as empty, which isNull tells from an empty
// value.
std::string_view Result::value(int row, int column) const {
  return {libpq().getvalue(result_.get(), row, column), static_cast<std::size_t>(libpq().getlength(result_.get(), row, column))};
}

void Connection::Finish::operator()(pg_conn* connection) const { libpq().finish(connection); }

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
  // The last argument asks libpq to expand dbname. The connection is owned at once, because libpq
  // gives an object even when connecting fails, and that one must be finished too.
  Connection connection(libpq().connectdbParams(keywords.data(), values.data(), 1));
  if (!connection.connection_) throw Error("out of memory");
  if (libpq().status(connection.connection_.get()) != CONNECTION_OK)
    throw Error(oneLine(libpq().errorMessage(connection.connection_.get())));
  // The server's notices ("terminating connection due to ...") would go to
  // standard error, over the game's screen: every failure that matters comes
  // back as an Error instead.
  libpq().setNoticeProcessor(connection.connection_.get(), [](void*, const char*) {}, nullptr);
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
    // libpq ignores the length of a text parameter and reads up to its zero byte; only a binary
    // one can carry zero bytes.
    lengths.push_back(static_cast<int>(param.value.size()));
    formats.push_back(param.binary ? 1 : 0);
  }
  PGresult* raw = libpq().execParams(connection_.get(), sql, static_cast<int>(params.size()), nullptr, values.data(),
                               lengths.data(), formats.data(), columns == Columns::Binary ? 1 : 0);
  // Owned before the status is looked at, so that a throw below frees it.
  Result result(raw);
  // A null result (out of memory, a lost connection) has the status of a
  // fatal error, and its reason is the connection's.
  const ExecStatusType status = libpq().resultStatus(raw);
  if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
    const char* reason = raw != nullptr ? libpq().resultErrorMessage(raw) : "";
    // oneLine copies the text before the throw frees the result that reason may point into.
    throw Error(oneLine(reason[0] != '\0' ? reason : libpq().errorMessage(connection_.get())));
  }
  return result;
}

int Connection::serverPid() const { return libpq().backendPID(connection_.get()); }

// Gives the reason for refusing the string, or an empty string when it can be taken. Nothing
// connects here: the string is only parsed.
std::string refusedConnectionString(const std::string& conninfo) {
  try {
    // Loaded here first, so that a missing library comes back as a reason and is not thrown.
    libpq();
  } catch (const Error& error) {
    return error.what();
  }
  char* error = nullptr;
  PQconninfoOption* options = libpq().conninfoParse(conninfo.c_str(), &error);
  if (options == nullptr) {
    std::string reason = error != nullptr ? "the store is not a connection string: " + oneLine(error)
                                          : std::string("out of memory");
    libpq().freemem(error);
    return reason;
  }
  std::string reason;
  for (const PQconninfoOption* option = options; option->keyword != nullptr && reason.empty(); ++option) {
    // The array lists the options libpq knows, and val is null for one that the string leaves out.
    // "host=db password=x" passes over host and stops at password.
    if (option->val == nullptr) continue;
    const std::string_view keyword = option->keyword;
    if (keyword == "password")
      reason = "the store carries a password: keep it in ~/.pgpass or a service file instead";
    else if (keyword == "options")
      reason = "the store carries server options, which the game does not take";
  }
  libpq().conninfoFree(options);
  return reason;
}

}  // namespace save::pg
