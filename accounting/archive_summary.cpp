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

// Hands out stretches held oldest first newest first, as a log does.
class HeldStretches final : public StretchSource {
public:
    explicit HeldStretches(std::vector<Stretch> stretches)
        : m_stretches(std::move(stretches)), m_left(m_stretches.size()) {}

    bool Next(Stretch& stretch) override {
        if (m_left == 0)
            return false;
        stretch = m_stretches[--m_left];
        return true;
    }

private:
    std::vector<Stretch> m_stretches;
    std::size_t m_left;
};

} // namespace

LogSourceFactory ArchiveSources(Archive& archive) {
    auto turns = std::make_shared<std::mutex>();
    return [&archive, turns](const std::string& path, const SummaryRange& range,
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
        std::vector<Stretch> archived;
        {
            const std::lock_guard<std::mutex> lock(*turns);
            archived = archive.Read(LogIdentity(path),
                                    range.start.value_or(std::numeric_limits<std::int64_t>::min()),
                                    range.end.value_or(std::numeric_limits<std::int64_t>::max()));
        }
        if (unreadable && archived.empty())
            std::rethrow_exception(unreadable);
        return std::make_unique<HeldStretches>(MergeStretches(archived, live));
    };
}

} // namespace rodozez
