#pragma once

#include <cstdint>
#include <sqlite3.h>
#include <string>
#include <string_view>

namespace zembu {

// One prepared statement of an SQLite connection. Values go in only through `bind`, never into the
// SQL text. A statement is used by binding its values, stepping through it and resetting it; the
// `Use` guard resets it at the end of a scope, so that no read is left open (an open read would
// hold back the write-ahead log's checkpoints).
class SqliteStatement {
public:
    // Throws std::runtime_error when the SQL does not compile.
    SqliteStatement(sqlite3* database, const char* sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    // Parameters count from 1.
    void bind(int parameter, std::string_view text);
    void bind(int parameter, std::int64_t number);
    // SQLITE_ROW, SQLITE_DONE or an error code.
    int step();
    // Columns count from 0.
    std::string text(int column) const;
    std::int64_t integer(int column) const;
    // Back to the start, with no values bound.
    void reset();

    class Use {
    public:
        explicit Use(SqliteStatement& statement) : m_statement(statement) {}
        ~Use() { m_statement.reset(); }
        Use(const Use&) = delete;
        Use& operator=(const Use&) = delete;

    private:
        SqliteStatement& m_statement;
    };

private:
    sqlite3_stmt* m_statement = nullptr;
};

} // namespace zembu
