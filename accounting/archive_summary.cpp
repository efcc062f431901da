#include "archive_summary.h"

#include <algorithm>
#include <exception>
#include <limits>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "collector.h"
#include "errors.h"
#include "log_stretches.h"

namespace rodozez {

namespace {

// Buffers for the archive's rows handed back by the sources of logs summed already. A month of
// 5-minute rows is half a megabyte for each log; taken new for each log, its pages were faulted
// in afresh every time, which cost as much as reading the rows.
class SpareBuffers {
public:
    std::vector<Stretch> Take() {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (m_spare.empty())
            return {};
        std::vector<Stretch> buffer = std::move(m_spare.back());
        m_spare.pop_back();
        return buffer;
    }

    void Give(std::vector<Stretch> buffer) {
        const std::lock_guard<std::mutex> lock(m_mutex);
        // As many as logs are summed at once; more would only hold memory.
        if (m_spare.size() < kKept)
            m_spare.push_back(std::move(buffer));
    }

private:
    static constexpr std::size_t kKept = 8;
    std::mutex m_mutex;
    std::vector<std::vector<Stretch>> m_spare;
};

// Hands out stretches held oldest first newest first, as a log does.
class HeldStretches final : public StretchSource {
public:
    HeldStretches(std::vector<Stretch> stretches, std::shared_ptr<SpareBuffers> spares)
        : m_stretches(std::move(stretches)), m_left(m_stretches.size()),
          m_spares(std::move(spares)) {}
    ~HeldStretches() override {
        m_stretches.clear();
        m_spares->Give(std::move(m_stretches));
    }
    HeldStretches(const HeldStretches&) = delete;
    HeldStretches& operator=(const HeldStretches&) = delete;

    bool Next(Stretch& stretch) override {
        if (m_left == 0)
            return false;
        stretch = m_stretches[--m_left];
        return true;
    }

private:
    std::vector<Stretch> m_stretches;
    std::size_t m_left;
    std::shared_ptr<SpareBuffers> m_spares;
};

} // namespace

LogSourceFactory ArchiveSources(Archive& archive) {
    auto turns = std::make_shared<std::mutex>();
    auto spares = std::make_shared<SpareBuffers>();
    return [&archive, turns,
            spares](const std::string& path, const SummaryRange& range,
                    const LogStretchOptions& options) -> std::unique_ptr<StretchSource> {
        std::vector<Stretch> live;
        std::exception_ptr unreadable;
        try {
            LogStretches log(path, range, options);
            for (Stretch stretch; log.Next(stretch);)
                live.push_back(stretch);
            log.Close();
            std::reverse(live.begin(), live.end());
        } catch (const FileError&) {
            unreadable = std::current_exception();
        }
        std::vector<Stretch> archived = spares->Take();
        {
            const std::lock_guard<std::mutex> lock(*turns);
            archive.ReadInto(
                LogIdentity(path), range.start.value_or(std::numeric_limits<std::int64_t>::min()),
                range.end.value_or(std::numeric_limits<std::int64_t>::max()), archived);
        }
        if (unreadable && archived.empty())
            std::rethrow_exception(unreadable);
        return std::make_unique<HeldStretches>(MergeStretches(std::move(archived), live), spares);
    };
}

} // namespace rodozez
