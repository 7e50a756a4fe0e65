/*
 * Wraps one SQLite prepared statement: the constructor compiles the SQL or throws, bind, step,
 * text and integer pass straight to the matching sqlite3 calls, and reset rewinds it for reuse.
 */
#include "tools/server/SqliteStatement.h"

#include <stdexcept>

namespace zembu {

SqliteStatement::SqliteStatement(sqlite3* database, const char* sql) {
    // A length of -1 reads the SQL up to its terminating zero.
    if (sqlite3_prepare_v2(database, sql, -1, &m_statement, nullptr) != SQLITE_OK)
        throw std::runtime_error(std::string("cannot prepare \"") + sql + "\": " + sqlite3_errmsg(database));
}

SqliteStatement::~SqliteStatement() {
    sqlite3_finalize(m_statement);
}

void SqliteStatement::bind(int parameter, std::string_view text) {
    // A null pointer would bind NULL rather than the empty text.
    const char* bytes = text.data() ? text.data() : "";
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the view need not outlive this call.
    sqlite3_bind_text64(m_statement, parameter, bytes, text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

void SqliteStatement::bind(int parameter, std::int64_t number) {
    sqlite3_bind_int64(m_statement, parameter, number);
}

int SqliteStatement::step() {
    return sqlite3_step(m_statement);
}

std::string SqliteStatement::text(int column) const {
    auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
    // A NULL column gives an empty string; taking the length from the column keeps any zero bytes
    // inside the text.
    return bytes ? std::string(bytes, std::size_t(sqlite3_column_bytes(m_statement, column))) : std::string();
}

std::int64_t SqliteStatement::integer(int column) const {
    return sqlite3_column_int64(m_statement, column);
}

void SqliteStatement::reset() {
    sqlite3_reset(m_statement);
    // Bindings survive sqlite3_reset, so they are cleared here and each use starts from unbound
    // values.
    sqlite3_clear_bindings(m_statement);
}

} // namespace zembu
