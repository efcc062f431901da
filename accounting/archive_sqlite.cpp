// The archive in one SQLite file. The schema (documented for other tools in the manual page and
// CONTRIBUTING.md):
//   log(id INTEGER PRIMARY KEY, path TEXT NOT NULL UNIQUE)
//   stretch(log_id, start_time, end_time, in_rate, out_rate, in_max, out_max),
//     PRIMARY KEY (log_id, end_time), WITHOUT ROWID
// A stretch is the seconds [start_time, end_time) of Unix time, i.e. an MRTG entry stamped
// end_time averaging back to the entry below it; rates in bytes per second; the maxima NULL where
// the row had none. The file is in WAL mode so that readers see one snapshot while a collector
// writes.
#include <sqlite3.h>
#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "archive.h"

namespace rodozez {
namespace {

constexpr int kBusyTimeoutMs = 60'000;

constexpr const char* kSchema = R"(
CREATE TABLE log (
    id INTEGER PRIMARY KEY,
    path TEXT NOT NULL UNIQUE
);
CREATE TABLE stretch (
    log_id INTEGER NOT NULL REFERENCES log(id),
    start_time INTEGER NOT NULL,
    end_time INTEGER NOT NULL,
    in_rate INTEGER NOT NULL,
    out_rate INTEGER NOT NULL,
    in_max INTEGER,
    out_max INTEGER,
    PRIMARY KEY (log_id, end_time)
) WITHOUT ROWID;
)";

// An error as SQLite gave it, with its code, so that a file held by another collector can be told
// from one that is refused.
struct SqliteError : ArchiveError {
    explicit SqliteError(sqlite3* db)
        : ArchiveError(sqlite3_errmsg(db)), code(sqlite3_errcode(db) & 0xff) {}
    SqliteError(const std::string& message, int result)
        : ArchiveError(message), code(result & 0xff) {}
    int code;
};

class Statement {
public:
    Statement(sqlite3* db, const char* sql) : m_db(db) {
        if (sqlite3_prepare_v2(db, sql, -1, &m_statement, nullptr) != SQLITE_OK)
            throw SqliteError(db);
    }
    ~Statement() { sqlite3_finalize(m_statement); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& Bind(int index, std::int64_t value) {
        Check(sqlite3_bind_int64(m_statement, index, value));
        return *this;
    }
    Statement& Bind(int index, const std::optional<std::int64_t>& value) {
        Check(value ? sqlite3_bind_int64(m_statement, index, *value)
                    : sqlite3_bind_null(m_statement, index));
        return *this;
    }
    Statement& Bind(int index, const std::string& text) {
        Check(sqlite3_bind_text(m_statement, index, text.data(), static_cast<int>(text.size()),
                                SQLITE_TRANSIENT));
        return *this;
    }

    // True while a row is there to read.
    bool Step() {
        const int result = sqlite3_step(m_statement);
        if (result == SQLITE_ROW)
            return true;
        if (result != SQLITE_DONE)
            throw SqliteError(m_db);
        return false;
    }
    // Keeps the bindings: each use binds all its parameters again.
    void Reset() { sqlite3_reset(m_statement); }

    bool IsNull(int column) const {
        return sqlite3_column_type(m_statement, column) == SQLITE_NULL;
    }
    std::int64_t Int(int column) const { return sqlite3_column_int64(m_statement, column); }
    std::optional<std::int64_t> MaybeInt(int column) const {
        if (IsNull(column))
            return std::nullopt;
        return Int(column);
    }
    std::string Text(int column) const {
        const auto* text = sqlite3_column_text(m_statement, column);
        return text ? std::string(
                          reinterpret_cast<const char*>(text),
                          static_cast<std::size_t>(sqlite3_column_bytes(m_statement, column)))
                    : std::string();
    }

private:
    void Check(int result) const {
        if (result != SQLITE_OK)
            throw SqliteError(m_db);
    }

    sqlite3* m_db;
    sqlite3_stmt* m_statement = nullptr;
};

class SqliteArchive final : public Archive {
public:
    SqliteArchive(const std::string& path, ArchiveMode mode) : m_path(path) {
        if (mode == ArchiveMode::Read &&
            !std::filesystem::exists(std::u8string(path.begin(), path.end())))
            throw ArchiveError(path + ": No such archive");
        const int flags = mode == ArchiveMode::Read ? SQLITE_OPEN_READONLY
                                                    : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
        if (sqlite3_open_v2(path.c_str(), &m_db, flags | SQLITE_OPEN_NOMUTEX, nullptr) !=
            SQLITE_OK) {
            const std::string message = m_db ? sqlite3_errmsg(m_db) : "out of memory";
            sqlite3_close(m_db);
            throw ArchiveError(path + ": " + message);
        }
        try {
            sqlite3_busy_timeout(m_db, kBusyTimeoutMs);
            PrepareWhenFree(mode);
        } catch (const ArchiveError& e) {
            sqlite3_close(m_db);
            throw ArchiveError(path + ": " + e.what());
        }
    }

    ~SqliteArchive() override {
        m_statements.clear(); // finalized before the close, which would fail with them open
        sqlite3_close(m_db);
    }

    std::optional<std::int64_t> HeldEnd(const std::string& log) override {
        const InUse query(Cached("SELECT max(end_time) FROM stretch "
                                 "WHERE log_id = (SELECT id FROM log WHERE path = ?1)"));
        query->Bind(1, log);
        query->Step();
        return query->MaybeInt(0);
    }

    HeldEnds HeldEndsOf(const std::vector<std::string>& logs) override {
        // One read transaction: a snapshot for all of them, and its locks taken once. The pages
        // read stay in SQLite's cache for the logs' own transactions just after.
        InUse(Cached("BEGIN"))->Step();
        try {
            HeldEnds ends;
            for (const std::string& log : logs) {
                const InUse query(Cached(kLogQuery));
                if (query->Bind(1, log).Step() && !query->IsNull(1))
                    ends.emplace(log, query->Int(1));
            }
            InUse(Cached("COMMIT"))->Step();
            return ends;
        } catch (...) {
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
    }

    std::size_t Append(const std::string& log, const NewStretches& produce) override {
        InUse(Cached("BEGIN IMMEDIATE"))->Step();
        try {
            std::optional<std::int64_t> logId;
            std::optional<std::int64_t> held;
            {
                const InUse query(Cached(kLogQuery));
                if (query->Bind(1, log).Step()) {
                    logId = query->Int(0);
                    held = query->MaybeInt(1);
                }
            }
            const std::vector<Stretch> stretches = produce(held);
            if (!stretches.empty()) {
                if (!logId) {
                    InUse(Cached("INSERT INTO log(path) VALUES (?1)"))->Bind(1, log).Step();
                    logId = sqlite3_last_insert_rowid(m_db);
                }
                Store(*logId, stretches);
            }
            InUse(Cached("COMMIT"))->Step();
            return stretches.size();
        } catch (...) {
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
    }

    std::vector<Stretch> Read(const std::string& log, std::int64_t from, std::int64_t to) override {
        std::vector<Stretch> stretches;
        ReadInto(log, from, to, stretches);
        return stretches;
    }

    void ReadInto(const std::string& log, std::int64_t from, std::int64_t to,
                  std::vector<Stretch>& stretches) override {
        stretches.clear();
        const InUse query(Cached("SELECT start_time, end_time, in_rate, out_rate, in_max, out_max "
                                 "FROM stretch WHERE log_id = (SELECT id FROM log WHERE path = ?1) "
                                 "AND end_time > ?2 AND start_time < ?3 ORDER BY end_time"));
        query->Bind(1, log).Bind(2, from).Bind(3, to);
        // One statement is one read transaction: a snapshot, whatever is committed meanwhile.
        while (query->Step())
            stretches.push_back({query->Int(0), query->Int(1), query->Int(2), query->Int(3),
                                 query->MaybeInt(4), query->MaybeInt(5)});
    }

    std::vector<std::string> Logs() override {
        Statement query(m_db, "SELECT path FROM log ORDER BY path");
        std::vector<std::string> logs;
        while (query.Step())
            logs.push_back(query.Text(0));
        return logs;
    }

private:
    // A log's id and the end of its rows: the table is ordered by log and time, so the end is
    // one seek.
    static constexpr const char* kLogQuery =
        "SELECT id, (SELECT max(end_time) FROM stretch WHERE log_id = log.id) FROM log "
        "WHERE path = ?1";

    // Rows go in by kRowsAtOnce to a statement: stepping a statement has a cost of its own
    // (cursors opened and closed, the statement's start and end) as large as storing a row.
    static constexpr std::size_t kRowsAtOnce = 64;

    void Store(std::int64_t logId, const std::vector<Stretch>& stretches) {
        std::size_t next = 0;
        const auto bind = [&](Statement& add, std::size_t row, const Stretch& s) {
            const int first = static_cast<int>(row) * 7;
            add.Bind(first + 1, logId).Bind(first + 2, s.from).Bind(first + 3, s.to);
            add.Bind(first + 4, s.inRate).Bind(first + 5, s.outRate);
            add.Bind(first + 6, s.inMax).Bind(first + 7, s.outMax);
        };
        if (stretches.size() >= kRowsAtOnce) {
            const InUse add(Cached(ManyRowsInsert()));
            for (; stretches.size() - next >= kRowsAtOnce; next += kRowsAtOnce) {
                for (std::size_t row = 0; row < kRowsAtOnce; ++row)
                    bind(*add, row, stretches[next + row]);
                add->Step();
                add->Reset();
            }
        }
        const InUse add(Cached(kOneRowInsert));
        for (; next < stretches.size(); ++next) {
            bind(*add, 0, stretches[next]);
            add->Step();
            add->Reset();
        }
    }

    static constexpr const char* kOneRowInsert =
        "INSERT INTO stretch VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)";
    static const char* ManyRowsInsert() {
        static const std::string sql = [] {
            std::string text = "INSERT INTO stretch VALUES ";
            for (std::size_t row = 0; row < kRowsAtOnce; ++row)
                text += row == 0 ? "(?,?,?,?,?,?,?)" : ",(?,?,?,?,?,?,?)";
            return text;
        }();
        return sql.c_str();
    }

    // A statement prepared once for the archive's life, as a run goes through a thousand logs;
    // reset when its use ends, since one left stepping would hold its snapshot and its locks.
    class InUse {
    public:
        explicit InUse(Statement& statement) : m_statement(statement) {}
        ~InUse() { m_statement.Reset(); }
        InUse(const InUse&) = delete;
        InUse& operator=(const InUse&) = delete;
        Statement* operator->() const { return &m_statement; }
        Statement& operator*() const { return m_statement; }

    private:
        Statement& m_statement;
    };

    Statement& Cached(const char* sql) {
        for (auto& [text, statement] : m_statements)
            if (text == sql)
                return *statement;
        m_statements.emplace_back(sql, std::make_unique<Statement>(m_db, sql));
        return *m_statements.back().second;
    }

    void Execute(const char* sql) {
        char* message = nullptr;
        if (const int result = sqlite3_exec(m_db, sql, nullptr, nullptr, &message);
            result != SQLITE_OK) {
            const std::string text = message ? message : sqlite3_errmsg(m_db);
            sqlite3_free(message);
            throw SqliteError(text, result);
        }
    }

    std::int64_t Pragma(const char* sql) {
        Statement query(m_db, sql);
        query.Step();
        return query.Int(0); // finalized here: a statement left open would hold up COMMIT
    }

    // Prepare, tried again while another collector holds the file: turning a new file to WAL
    // mode, which collectors starting together all try, answers "locked" at once rather than
    // waiting through the busy timeout.
    void PrepareWhenFree(ArchiveMode mode) {
        constexpr int kPause = 20; // milliseconds
        for (int waited = 0;; waited += kPause) {
            try {
                Prepare(mode);
                return;
            } catch (const SqliteError& e) {
                if (e.code != SQLITE_BUSY || waited >= kBusyTimeoutMs)
                    throw;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(kPause));
        }
    }

    // Checks that the file is an archive of ours before anything is written to it; an empty
    // file (one just made) gets the schema.
    void Prepare(ArchiveMode mode) {
        // One snapshot for the three: a collector making the file at the same moment commits its
        // schema, id and version at once, and a reader between two of them would take the file
        // for another program's. Reading the header is what tells a file that is no SQLite
        // database at all.
        Execute("BEGIN");
        std::int64_t applicationId = 0;
        std::int64_t version = 0;
        std::int64_t objects = 0;
        try {
            applicationId = Pragma("PRAGMA application_id");
            version = Pragma("PRAGMA user_version");
            objects = Pragma("SELECT count(*) FROM sqlite_master");
            Execute("COMMIT");
        } catch (...) {
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
        if (applicationId == 0 && version == 0 && objects == 0) {
            if (mode == ArchiveMode::Read)
                throw ArchiveError("the archive is empty");
            Create();
            return;
        }
        if (applicationId != kArchiveApplicationId)
            throw ArchiveError("not a Rodozez archive (another program's file); left untouched");
        if (version > kArchiveSchemaVersion)
            throw ArchiveError("written by a later Rodozez (schema version " +
                               std::to_string(version) + "); left untouched");
        if (version != kArchiveSchemaVersion)
            throw ArchiveError("unknown schema version " + std::to_string(version) +
                               "; left untouched");
        Durability();
    }

    // A commit need not wait for the disk: WAL keeps the file whole through a crash, and a
    // transaction lost to a power cut is collected again from the log at the next run, as MRTG
    // keeps its rows for two days. One fsync per log would cost more than reading it.
    //
    // A checkpoint copies the write-ahead log's pages into the file and waits for the disk
    // twice; at the default of every 1,000 pages (4 MB) a first collection of a thousand logs
    // made 25 of them and spent more time waiting than storing. Every 10,000 pages it waits a few
    // times a run; the last connection to close checkpoints what is left and removes the
    // write-ahead log, so that the archive is one whole file between runs (a copy of it is a
    // backup). Should a reader keep it open, it is cut back to that size after a checkpoint.
    void Durability() {
        Execute("PRAGMA synchronous = NORMAL");
        Execute("PRAGMA wal_autocheckpoint = 10000");
        Execute("PRAGMA journal_size_limit = 41943040");
    }

    void Create() {
        // WAL first: it is a property of the file, and must be set outside a transaction.
        Pragma("PRAGMA journal_mode = WAL");
        Execute("BEGIN IMMEDIATE");
        try {
            // Another collector may have made it meanwhile.
            if (Pragma("SELECT count(*) FROM sqlite_master") == 0) {
                Execute(kSchema);
                Execute(
                    ("PRAGMA application_id = " + std::to_string(kArchiveApplicationId)).c_str());
                Execute(("PRAGMA user_version = " + std::to_string(kArchiveSchemaVersion)).c_str());
            }
            Execute("COMMIT");
        } catch (...) {
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
        Durability();
    }

    std::string m_path;
    sqlite3* m_db = nullptr;
    std::vector<std::pair<const char*, std::unique_ptr<Statement>>> m_statements;
};

} // namespace

std::unique_ptr<Archive> OpenSqliteArchive(const std::string& path, ArchiveMode mode) {
    return std::make_unique<SqliteArchive>(path, mode);
}

std::string LogIdentity(const std::string& path) {
    namespace fs = std::filesystem;
    const fs::path given(std::u8string(path.begin(), path.end()));
    std::error_code error;
    fs::path canonical = fs::canonical(given, error);
    if (error)
        canonical = fs::weakly_canonical(fs::absolute(given), error);
    if (error)
        canonical = fs::absolute(given).lexically_normal();
    const std::u8string text = canonical.u8string();
    return std::string(text.begin(), text.end());
}

std::string LogIdentities::operator()(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos || slash == 0)
        return LogIdentity(path);
    const std::string_view name = std::string_view(path).substr(slash + 1);
    struct stat status {};
    if (name.empty() || name == "." || name == ".." || ::lstat(path.c_str(), &status) != 0 ||
        S_ISLNK(status.st_mode))
        return LogIdentity(path);
    // A file that is no link, in a folder resolved already: that folder's path and its name.
    const std::string_view folder = std::string_view(path).substr(0, slash);
    if (m_resolved.empty() || folder != m_folder) {
        m_resolved = LogIdentity(std::string(folder));
        m_folder = folder;
    }
    std::string identity = m_resolved;
    if (identity.back() != '/')
        identity += '/';
    identity += name;
    return identity;
}

} // namespace rodozez
