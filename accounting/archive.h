#pragma once
// The archive: every settled row a log ever had, kept after MRTG has averaged it away. It holds,
// per log, stretches with their rates and maxima, and answers for a range of seconds with the
// same Stretch that a log file yields, so the statistics never know which one they read.
//
// The storage sits behind Archive; archive_sqlite.cpp is the one backend today. A second one (a
// server shared by several pollers) is a new file implementing the same five calls.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "stretch.h"

namespace rodozez {

// The archive cannot be opened, is not an archive (a corrupt or foreign file, never written to),
// or a read or a store failed (a full disk, a lock held too long). The message says which and
// starts with the archive's path where it is about the file as a whole.
struct ArchiveError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A log's identity in the archive: its canonical absolute path, so that one log named through a
// configuration and named directly is one log. A log that is missing right now (between MRTG's
// renames) keeps the identity it has when present: the folders' links are resolved all the same.
std::string LogIdentity(const std::string& path);

// LogIdentity for the many logs of a run, which lie in a folder or a few: resolving a path asks
// the system about each of its folders, so the folder last resolved is kept for the object's
// life, and a log in it that is a file, not a link, costs one question.
class LogIdentities {
public:
    std::string operator()(const std::string& path);

private:
    std::string m_folder;
    std::string m_resolved;
};

// Given the end of what the archive already holds of a log (nothing for a log it has never
// seen), the log's new stretches, oldest first, none of them starting before that end.
using NewStretches =
    std::function<std::vector<Stretch>(const std::optional<std::int64_t>& heldEnd)>;

// The end of what the archive holds of each log it holds, by identity.
using HeldEnds = std::unordered_map<std::string, std::int64_t>;

class Archive {
public:
    virtual ~Archive() = default;

    // The end of the newest stretch held of `log` (an identity), or nothing.
    virtual std::optional<std::int64_t> HeldEnd(const std::string& log) = 0;

    // HeldEnd of each of `logs` that the archive holds, from one snapshot: a run asks for a
    // batch of logs at once, and then writes nothing for a log with nothing new. Throws
    // ArchiveError.
    virtual HeldEnds HeldEndsOf(const std::vector<std::string>& logs) = 0;

    // In one transaction: reads the held end of `log`, calls `produce` with it and stores what it
    // gives. Returns how many stretches were stored. Whatever `produce` throws, or a failed store,
    // leaves the archive as it was, and is thrown on (a failed store as ArchiveError). Two
    // callers for the same log take turns, so neither stores what the other has stored.
    virtual std::size_t Append(const std::string& log, const NewStretches& produce) = 0;

    // The stretches of `log` with seconds in [from, to), oldest first, uncut, as one consistent
    // snapshot however many collectors are writing. Throws ArchiveError.
    virtual std::vector<Stretch> Read(const std::string& log, std::int64_t from,
                                      std::int64_t to) = 0;
    // Read into `stretches`, whose storage is kept for them: a summary of a thousand logs reads
    // some 9,000 rows of each, and a new buffer for every log costs more in page faults than
    // filling it.
    virtual void ReadInto(const std::string& log, std::int64_t from, std::int64_t to,
                          std::vector<Stretch>& stretches) {
        stretches = Read(log, from, to);
    }

    // The identities of the logs the archive holds, in order. Throws ArchiveError.
    virtual std::vector<std::string> Logs() = 0;
};

enum class ArchiveMode {
    Collect, // read and write; a missing file is created as an empty archive
    Read,    // read only; a missing file is an error
};

// Opens the SQLite archive at `path` (UTF-8). Throws ArchiveError when the file is not an
// archive of this program or was written by a later schema; such a file is left untouched.
std::unique_ptr<Archive> OpenSqliteArchive(const std::string& path, ArchiveMode mode);

// The schema version this program writes and reads (the file's PRAGMA user_version).
constexpr int kArchiveSchemaVersion = 1;
// The file's PRAGMA application_id: "Rdzz", telling an archive from any other SQLite file.
constexpr std::int32_t kArchiveApplicationId = 0x52647A7A;

} // namespace rodozez
