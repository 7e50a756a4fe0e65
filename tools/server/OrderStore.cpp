#include "tools/server/OrderStore.h"

#include "tools/server/ServerLog.h"

#include <chrono>
#include <ctime>
#include <stdexcept>

namespace zembu {

namespace {

// How long a write waits for another server on the same data folder before it gives up.
constexpr int BusyTimeoutMilliseconds = 10'000;

// FULL syncs the write-ahead log to the disk at every commit, so an acknowledged order survives
// even a crash of the machine. Ending the process (SIGTERM, SIGKILL) would lose nothing under
// NORMAL either, since a commit is in the kernel's hands before it returns; FULL costs some
// 0.35 ms a post more here (0.65 ms against 0.3 ms), which the app's promise is worth: once an
// order is acknowledged, the app finishes the store's transaction and never posts it again.
constexpr const char* SynchronousLevel = "PRAGMA synchronous = FULL";

constexpr const char* Schema = R"(
CREATE TABLE IF NOT EXISTS orders (
    id INTEGER PRIMARY KEY,
    device_id TEXT NOT NULL,
    transaction_id TEXT NOT NULL,
    card_type INTEGER NOT NULL,
    account TEXT NOT NULL,
    n_balance INTEGER NOT NULL,
    n_count INTEGER NOT NULL,
    path TEXT NOT NULL,
    status INTEGER NOT NULL,
    create_time TEXT NOT NULL,
    UNIQUE (device_id, transaction_id)
);
CREATE INDEX IF NOT EXISTS orders_by_route ON orders (transaction_id, path))";

constexpr const char* InsertOrder = R"(
INSERT INTO orders (device_id, transaction_id, card_type, account, n_balance, n_count, path, status, create_time)
VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)
ON CONFLICT (device_id, transaction_id) DO NOTHING)";

constexpr const char* FindKeptOrder = R"(
SELECT card_type, account, n_balance, n_count, path FROM orders WHERE device_id = ?1 AND transaction_id = ?2)";

// A bill kept for another device, and not for this one too: a database of an earlier version may
// hold one bill for several devices, each of which is then answered as a repeat.
constexpr const char* FindKeptForAnotherDevice = R"(
SELECT EXISTS (SELECT 1 FROM orders WHERE transaction_id = ?1 AND path = ?2 AND device_id <> ?3)
   AND NOT EXISTS (SELECT 1 FROM orders WHERE transaction_id = ?1 AND device_id = ?3))";

// Newest first: rows are numbered in the order their inserts were committed.
constexpr const char* RowsOfDevice = R"(
SELECT account, card_type, n_count, status, create_time FROM orders WHERE device_id = ?1 ORDER BY id DESC)";

// ISO 8601 in UTC with a "Z", the form the records tab parses: 2016-01-05T08:30:00Z.
std::string isoTimeNow() {
    std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm utc{};
    ::gmtime_r(&now, &utc);
    char text[sizeof "2016-01-05T08:30:00Z"];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

} // namespace

OrderStore::OrderStore(const std::filesystem::path& dataFolder) {
    try {
        std::error_code error;
        std::filesystem::create_directories(dataFolder, error);
        if (error)
            throw std::runtime_error("cannot make it: " + error.message());
        open(dataFolder / FileName);
    } catch (const std::runtime_error& error) {
        throw UnusableFolder("the data folder " + dataFolder.string() + " cannot be used: " + error.what());
    }
    importEarlierOrders(dataFolder / EarlierFileName);
}

void OrderStore::open(const std::filesystem::path& file) {
    sqlite3* database = nullptr;
    int opened =
        sqlite3_open_v2(file.c_str(), &database, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    m_database.reset(database);
    if (opened != SQLITE_OK)
        throw std::runtime_error("cannot open the order store " + file.string() + ": " +
                                 (database ? sqlite3_errmsg(database) : "out of memory"));
    sqlite3_busy_timeout(database, BusyTimeoutMilliseconds);

    // SQLite falls back on reading only a file it may not write.
    if (sqlite3_db_readonly(database, "main") == 1)
        throw std::runtime_error("the order store " + file.string() + " cannot be written");
    SqliteStatement journalMode(database, "PRAGMA journal_mode = WAL");
    if (journalMode.step() != SQLITE_ROW || journalMode.text(0) != "wal")
        throw std::runtime_error("the order store " + file.string() +
                                 " cannot use a write-ahead log: " + sqlite3_errmsg(database));
    journalMode.reset();
    execute(SynchronousLevel);
    execute(Schema);

    m_insert = std::make_unique<SqliteStatement>(database, InsertOrder);
    m_findKept = std::make_unique<SqliteStatement>(database, FindKeptOrder);
    m_findKeptForAnotherDevice = std::make_unique<SqliteStatement>(database, FindKeptForAnotherDevice);
    m_rowsOfDevice = std::make_unique<SqliteStatement>(database, RowsOfDevice);
}

void OrderStore::execute(const char* sql) {
    if (sqlite3_exec(m_database.get(), sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        throw std::runtime_error(std::string("the order store failed at \"") + sql +
                                 "\": " + sqlite3_errmsg(m_database.get()));
}

bool OrderStore::tryExecute(const char* sql) {
    try {
        execute(sql);
        return true;
    } catch (const std::runtime_error& error) {
        serverLog.error(error.what());
        return false;
    }
}

OrderStore::Outcome OrderStore::add(const OrderRecord& record, const std::string& path, int status,
                                    Uniqueness uniqueness) {
    std::lock_guard lock(m_mutex);
    // A write transaction from the first look to the insert, so that no other server on the data
    // folder keeps the same bill in between.
    if (!tryExecute("BEGIN IMMEDIATE"))
        return Outcome::Failed;
    auto outcome = addInTransaction(record, {path, status, isoTimeNow()}, uniqueness);
    if (outcome == Outcome::Kept && !tryExecute("COMMIT"))
        outcome = Outcome::Failed;
    if (!sqlite3_get_autocommit(m_database.get()))
        tryExecute("ROLLBACK");
    return outcome;
}

OrderStore::Outcome OrderStore::addInTransaction(const OrderRecord& record, const Stamp& stamp,
                                                 Uniqueness uniqueness) {
    if (uniqueness == Uniqueness::PerRoute) {
        auto keptForAnother = isKeptForAnotherDevice(record, stamp.path);
        if (!keptForAnother)
            return Outcome::Failed;
        if (*keptForAnother)
            return Outcome::KeptForAnotherDevice;
    }
    if (!insert(record, stamp))
        return Outcome::Failed;
    if (sqlite3_changes(m_database.get()) == 1)
        return Outcome::Kept;
    auto kept = keptOrder(record);
    if (!kept)
        return Outcome::Failed;
    return kept->first == record && kept->second == stamp.path ? Outcome::Repeat : Outcome::RepeatWithChanges;
}

std::optional<bool> OrderStore::isKeptForAnotherDevice(const OrderRecord& record, const std::string& path) {
    SqliteStatement::Use use(*m_findKeptForAnotherDevice);
    m_findKeptForAnotherDevice->bind(1, record.transactionId);
    m_findKeptForAnotherDevice->bind(2, path);
    m_findKeptForAnotherDevice->bind(3, record.deviceId);
    if (m_findKeptForAnotherDevice->step() != SQLITE_ROW) {
        serverLog.error(std::string("the devices of a bill could not be read: ") +
                        sqlite3_errmsg(m_database.get()));
        return std::nullopt;
    }
    return m_findKeptForAnotherDevice->integer(0) == 1;
}

bool OrderStore::insert(const OrderRecord& record, const Stamp& stamp) {
    SqliteStatement::Use use(*m_insert);
    m_insert->bind(1, record.deviceId);
    m_insert->bind(2, record.transactionId);
    m_insert->bind(3, record.cardType);
    m_insert->bind(4, record.account);
    m_insert->bind(5, record.nBalance);
    m_insert->bind(6, record.nCount);
    m_insert->bind(7, stamp.path);
    m_insert->bind(8, stamp.status);
    m_insert->bind(9, stamp.createTime);
    if (m_insert->step() == SQLITE_DONE)
        return true;
    serverLog.error(std::string("an order could not be kept: ") + sqlite3_errmsg(m_database.get()));
    return false;
}

std::optional<std::pair<OrderRecord, std::string>> OrderStore::keptOrder(const OrderRecord& record) {
    SqliteStatement::Use use(*m_findKept);
    m_findKept->bind(1, record.deviceId);
    m_findKept->bind(2, record.transactionId);
    if (m_findKept->step() != SQLITE_ROW) {
        serverLog.error(std::string("a kept order could not be read: ") + sqlite3_errmsg(m_database.get()));
        return std::nullopt;
    }
    OrderRecord kept = record;
    kept.cardType = m_findKept->integer(0);
    kept.account = m_findKept->text(1);
    kept.nBalance = m_findKept->integer(2);
    kept.nCount = m_findKept->integer(3);
    return std::pair{kept, m_findKept->text(4)};
}

std::optional<nlohmann::json> OrderStore::rowsFor(const std::string& deviceId) const {
    auto rows = nlohmann::json::array();
    std::lock_guard lock(m_mutex);
    SqliteStatement::Use use(*m_rowsOfDevice);
    m_rowsOfDevice->bind(1, deviceId);
    int result;
    while ((result = m_rowsOfDevice->step()) == SQLITE_ROW) {
        rows.push_back({
            {"account", m_rowsOfDevice->text(0)},
            {"type", m_rowsOfDevice->integer(1)},
            {"n_count", m_rowsOfDevice->integer(2)},
            {"status", m_rowsOfDevice->integer(3)},
            {"create_time", m_rowsOfDevice->text(4)},
        });
    }
    if (result == SQLITE_DONE)
        return rows;
    serverLog.error(std::string("the records could not be read: ") + sqlite3_errmsg(m_database.get()));
    return std::nullopt;
}

} // namespace zembu
