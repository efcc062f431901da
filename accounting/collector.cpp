#include "collector.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <system_error>
#include <thread>
#include <utility>

#include "errors.h"
#include "log_fields.h"
#include "log_file.h"

namespace rodozez {
namespace {

// The top of a log is all a run needs when the archive holds the log: a page of it holds the
// newest 90 entries, some 7 hours at 5 minutes. A log new to the archive is read whole.
constexpr std::size_t kTopBlockSize = 4 * 1024;

struct Entry {
    std::int64_t time = 0;
    std::int64_t inRate = 0;
    std::int64_t outRate = 0;
    std::optional<std::int64_t> inMax;
    std::optional<std::int64_t> outMax;
};

bool Exists(const std::string& path) {
    std::error_code error;
    return std::filesystem::exists(std::filesystem::path(std::u8string(path.begin(), path.end())),
                                   error);
}

// Where MRTG keeps the log's previous version: NAME.log renamed to NAME.old.
std::string OldPath(const std::string& path) {
    const std::u8string text = std::filesystem::path(std::u8string(path.begin(), path.end()))
                                   .replace_extension(".old")
                                   .u8string();
    return std::string(text.begin(), text.end());
}

std::vector<Stretch> ReadFile(const std::string& path, const std::optional<std::int64_t>& heldEnd) {
    LogFile file(path, heldEnd ? kTopBlockSize : LogFile::kBlockSize);
    std::vector<Stretch> stretches =
        SettledStretches([&file](std::string_view& line) { return file.ReadLine(line); }, heldEnd);
    file.Close();
    return stretches;
}

} // namespace

std::vector<Stretch> SettledStretches(const NextLine& next,
                                      const std::optional<std::int64_t>& heldEnd) {
    std::vector<Stretch> stretches; // newest first until the end
    FieldList fields;
    std::optional<std::int64_t> top;
    // The entry above, when it is settled and waits for its start. (Not an optional: GCC's
    // optimiser takes its fields for uninitialised.)
    Entry settled;
    bool waiting = false;
    std::string_view line;
    bool first = true;
    bool pastTop = false; // a settled row has been seen
    while (next(line)) {
        SplitFields(line, fields, 5);
        const bool header = first && fields.Size() == 3;
        first = false;
        if (fields.Size() < 4 && !header)
            continue;
        const std::int64_t time = ParseInt64(fields[0]);
        if (!top)
            top = time;
        if (header)
            continue;
        if (waiting && time < settled.time) {
            const std::int64_t from = heldEnd ? std::max(time, *heldEnd) : time;
            stretches.push_back({from, settled.time, settled.inRate, settled.outRate, settled.inMax,
                                 settled.outMax});
        }
        waiting = false;
        if (heldEnd && time <= *heldEnd)
            break;
        // Provisional: MRTG averages it again at its next run. Below the first settled row only
        // the grid counts, so rows from before a clock was set back are settled too.
        if (time % kMrtgStep != 0 || (!pastTop && time >= *top))
            continue;
        pastTop = true;
        settled = {time, ParseRate(fields[1]), ParseRate(fields[2]), std::nullopt, std::nullopt};
        if (fields.Size() >= 5) {
            settled.inMax = ParseRate(fields[3]);
            settled.outMax = ParseRate(fields[4]);
        }
        waiting = true;
    }
    std::reverse(stretches.begin(), stretches.end());
    return stretches;
}

CollectResult CollectLog(Archive& archive, const std::string& path, const CollectTiming& timing,
                         const HeldBefore* before) {
    CollectResult result;
    result.log = before ? before->log : LogIdentity(path);
    const auto read = [&](const std::optional<std::int64_t>& heldEnd) {
        result.readOld = false;
        for (int attempt = 1;; ++attempt) {
            try {
                return ReadFile(path, heldEnd);
            } catch (const FileError&) {
                // Between MRTG's renames the log is missing for a moment; it is never missing
                // for long, and NAME.old then holds the run before.
                if (Exists(path))
                    throw;
                if (attempt < timing.attempts) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(timing.pauseMs));
                    continue;
                }
                const std::string old = OldPath(path);
                if (!Exists(old))
                    throw;
                result.readOld = true;
                return ReadFile(old, heldEnd);
            }
        }
    };
    // Read before the write transaction, against the end read a moment before: a log with nothing
    // new past it has nothing new past a later one either, and costs no transaction; and the
    // archive is not held while the log is read. Another collector may store the log meanwhile,
    // so the transaction reads it again unless the end is still the one read against.
    std::vector<Stretch> early;
    if (before) {
        early = read(before->heldEnd);
        if (early.empty()) {
            result.heldEnd = before->heldEnd;
            return result;
        }
    }
    result.added = archive.Append(result.log, [&](const std::optional<std::int64_t>& heldEnd) {
        std::vector<Stretch> stretches =
            before && heldEnd == before->heldEnd ? std::move(early) : read(heldEnd);
        result.heldEnd = stretches.empty() ? heldEnd : stretches.back().to;
        return stretches;
    });
    return result;
}

std::vector<Stretch> MergeStretches(std::vector<Stretch> archived,
                                    const std::vector<Stretch>& live) {
    // The seconds the archive covers, as joined intervals, oldest first.
    std::vector<std::pair<std::int64_t, std::int64_t>> covered;
    for (const Stretch& s : archived) {
        if (!covered.empty() && s.from <= covered.back().second)
            covered.back().second = std::max(covered.back().second, s.to);
        else
            covered.emplace_back(s.from, s.to);
    }
    std::vector<Stretch> merged = std::move(archived);
    const auto archivedEnd = static_cast<std::ptrdiff_t>(merged.size());
    for (const Stretch& s : live) {
        std::int64_t from = s.from;
        // The first interval ending after this stretch starts; the intervals are few and sorted.
        auto it = std::upper_bound(covered.begin(), covered.end(), from,
                                   [](std::int64_t t, const auto& c) { return t < c.second; });
        for (; it != covered.end() && from < s.to; ++it) {
            if (it->first >= s.to)
                break;
            if (it->first > from) {
                Stretch piece = s;
                piece.from = from;
                piece.to = it->first;
                merged.push_back(piece);
            }
            from = std::max(from, it->second);
        }
        if (from < s.to) {
            Stretch piece = s;
            piece.from = from;
            merged.push_back(piece);
        }
    }
    // A month of an archived log is thousands of rows, already in order, and the live pieces
    // few: merging the two runs is the stable sort's result without its passes over the rows.
    const auto earlier = [](const Stretch& a, const Stretch& b) { return a.from < b.from; };
    const auto middle = merged.begin() + archivedEnd;
    if (std::is_sorted(merged.begin(), middle, earlier) &&
        std::is_sorted(middle, merged.end(), earlier))
        std::inplace_merge(merged.begin(), middle, merged.end(), earlier);
    else
        std::stable_sort(merged.begin(), merged.end(), earlier);
    return merged;
}

} // namespace rodozez
