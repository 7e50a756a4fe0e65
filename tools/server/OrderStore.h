#pragma once

#include "tools/server/OrderRecord.h"
#include "tools/server/SqliteStatement.h"

#include <filesystem>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <sqlite3.h>
#include <stdexcept>
#include <string>

namespace zembu {

// The orders the server has taken, in an SQLite database in the data folder, one order per
// (device id, transaction id); a payment service's bill, besides, is kept for one device only. An
// order is taken once its insert is committed, one write transaction an order. The database is in
// write-ahead-log mode with a busy timeout, so several servers may share one data folder. Safe
// from any thread.
class OrderStore {
public:
    static constexpr const char* FileName = "orders.sqlite";
    // What an earlier version kept, taken in once at start and then renamed.
    static constexpr const char* EarlierFileName = "orders.json";

    // The data folder cannot be made, holds no database the server can write, or holds an
    // orders.json that cannot be read (not a regular file, too large); the message names the
    // folder or the file.
    class UnusableFolder : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };

    enum class Outcome {
        Kept,                 // a new order, now committed
        Repeat,               // kept before, with the same fields
        RepeatWithChanges,    // kept before with other fields; the first stays
        KeptForAnotherDevice, // a bill kept for another device; not kept
        Failed,               // could not be written; not kept
    };

    // Whose transaction ids an order's is unique among.
    enum class Uniqueness {
        PerDevice, // the app's own, such as a store transaction's
        PerRoute,  // a payment service's bill number: one payment, whatever device it names
    };

    // Opens (or makes) the database in `dataFolder` and takes in an earlier orders.json. Throws
    // UnusableFolder when the database cannot be opened and written or orders.json cannot be read,
    // std::runtime_error when orders.json holds something other than orders (it is left as it is
    // in both cases); a damaged orders.json is set aside.
    explicit OrderStore(const std::filesystem::path& dataFolder);

    // Keeps the order, stamped with the time now, unless its device and transaction id are kept
    // already, or, `PerRoute`, the transaction id is kept at `path` for another device only;
    // `path` is the route it came to.
    Outcome add(const OrderRecord& record, const std::string& path, int status, Uniqueness uniqueness);

    // The records rows of one device, newest first: "account", "type", "n_count", "status",
    // "create_time". Empty when they could not be read.
    std::optional<nlohmann::json> rowsFor(const std::string& deviceId) const;

private:
    struct Closer {
        void operator()(sqlite3* database) const { sqlite3_close_v2(database); }
    };
    // What a row keeps besides the record: the route, the status and the time.
    struct Stamp {
        std::string path;
        std::int64_t status = 0;
        std::string createTime;
    };

    void open(const std::filesystem::path& file);
    void execute(const char* sql);
    // False, with the error logged, when `sql` fails.
    bool tryExecute(const char* sql);
    // `add` within its transaction.
    Outcome addInTransaction(const OrderRecord& record, const Stamp& stamp, Uniqueness uniqueness);
    // Whether the transaction id is kept at `path` for another device and not for this one; empty
    // on an error.
    std::optional<bool> isKeptForAnotherDevice(const OrderRecord& record, const std::string& path);
    // Inserts unless the device and transaction id are kept; false on an error. The caller holds
    // the lock.
    bool insert(const OrderRecord& record, const Stamp& stamp);
    // The order kept under the record's device and transaction id, with its route.
    std::optional<std::pair<OrderRecord, std::string>> keptOrder(const OrderRecord& record);

    // Takes in an earlier orders.json in one transaction, then renames it. OrderStoreImport.cpp
    void importEarlierOrders(const std::filesystem::path& file);

    std::unique_ptr<sqlite3, Closer> m_database;
    mutable std::mutex m_mutex; // one connection, one user at a time
    std::unique_ptr<SqliteStatement> m_insert;
    std::unique_ptr<SqliteStatement> m_findKept;
    std::unique_ptr<SqliteStatement> m_findKeptForAnotherDevice;
    std::unique_ptr<SqliteStatement> m_rowsOfDevice;
};

} // namespace zembu
