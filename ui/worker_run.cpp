#include "worker_run.h"

#include <QEventLoop>
#include <QMetaObject>
#include <QObject>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace rodozez {

namespace {

// A batch is handed over once it holds this much: some ten thousand entry lines. The window
// paints after each batch, and laying out the rows in view costs as much as taking thousands of
// lines, so a million-entry run is shown in about ninety steps, not hundreds.
constexpr std::size_t kBatchBytes = 1024 * 1024;
// And at least this often, so that a run that writes slowly shows its lines as it goes.
constexpr std::chrono::milliseconds kShowEvery{50};

// Where the worker leaves a full batch for the GUI thread: one batch at a time, so that a run
// faster than the window waits for it rather than piling its report up in memory.
struct Handoff {
    std::mutex mutex;
    std::condition_variable taken;
    ReportBatch mailbox;
    bool full = false;      // the mailbox holds a batch not yet taken
    bool ended = false;     // the run is over and its last batch has been handed over
    bool abandoned = false; // the GUI thread takes no more: the rest of the report goes nowhere
    std::exception_ptr error;
    std::atomic<bool> showWanted{false}; // hand over what there is at the next line
};

class WorkerLog final : public ReportLog {
public:
    WorkerLog(Handoff& handoff, std::function<void()> wake)
        : m_handoff(handoff), m_wake(std::move(wake)) {}

    void Append(std::string_view line) override {
        m_batch.Add(line);
        HandOverWhenDue();
    }

    // The fast path's block of lines has the batch's own form: taken whole, not line by line.
    void AppendLines(std::string_view lines) override {
        m_batch.AddLines(lines);
        HandOverWhenDue();
    }

    void HandOverWhenDue() {
        if (m_batch.Bytes() >= kBatchBytes || m_handoff.showWanted.load(std::memory_order_relaxed))
            HandOver();
    }

    // Waits until the last batch handed over has been taken, then hands over this one.
    void HandOver() {
        m_handoff.showWanted.store(false, std::memory_order_relaxed);
        if (m_batch.Empty())
            return;
        {
            std::unique_lock lock(m_handoff.mutex);
            m_handoff.taken.wait(lock, [this] { return !m_handoff.full || m_handoff.abandoned; });
            if (!m_handoff.abandoned) {
                m_handoff.mailbox.Swap(m_batch); // m_batch gets the emptied one back
                m_handoff.full = true;
            }
        }
        m_batch.Clear();
        m_wake();
    }

private:
    Handoff& m_handoff;
    std::function<void()> m_wake;
    ReportBatch m_batch;
};

// An entry's report line with its line break: the date's length varies with the regional
// settings, and numbers wider than their columns lengthen a few lines.
constexpr std::int64_t kReportLineBytes = 88;
constexpr std::size_t kSampleBytes = 64 * 1024;

} // namespace

ReportSize EstimateReportSize(const std::string& path) {
    const std::filesystem::path file(std::u8string(path.begin(), path.end()));
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    std::ifstream in(file, std::ios::binary);
    if (error || !in)
        return {};
    std::vector<char> sample(kSampleBytes);
    in.read(sample.data(), static_cast<std::streamsize>(sample.size()));
    const auto read = static_cast<std::size_t>(in.gcount());
    const auto lines =
        std::count(sample.begin(), sample.begin() + static_cast<std::ptrdiff_t>(read), '\n');
    if (lines == 0)
        return {};
    const auto total = static_cast<std::int64_t>(
        static_cast<double>(size) / static_cast<double>(read) * static_cast<double>(lines));
    return {total * kReportLineBytes, total};
}

void RunInWorker(const std::function<void(ReportLog&)>& run,
                 const std::function<void(const ReportBatch&)>& show) {
    Handoff handoff;
    QEventLoop loop;
    QObject receiver; // on this thread: the worker's wake-ups are queued to it
    ReportBatch showing;
    std::exception_ptr showError;

    // Takes the batch handed over, if any, and shows it; ends the loop once the run is over.
    const auto takeAndShow = [&] {
        bool over = false;
        {
            std::lock_guard lock(handoff.mutex);
            if (handoff.full) {
                showing.Swap(handoff.mailbox);
                handoff.full = false;
            }
            over = handoff.ended || handoff.abandoned;
        }
        handoff.taken.notify_one();
        if (!showing.Empty() && !showError) {
            try {
                show(showing);
            } catch (...) {
                showError = std::current_exception();
                std::lock_guard lock(handoff.mutex);
                handoff.abandoned = true;
                over = true;
            }
            handoff.taken.notify_one();
        }
        showing.Clear();
        if (over)
            loop.quit();
    };
    const auto wake = [&receiver, &takeAndShow] {
        QMetaObject::invokeMethod(&receiver, takeAndShow, Qt::QueuedConnection);
    };

    QTimer showTimer;
    showTimer.callOnTimeout([&handoff] { handoff.showWanted.store(true); });
    showTimer.start(kShowEvery);

    std::thread worker([&] {
        WorkerLog log(handoff, wake);
        std::exception_ptr error;
        try {
            run(log);
        } catch (...) {
            error = std::current_exception();
        }
        try {
            log.HandOver(); // the lines appended before the end, or before the error
        } catch (...) {
            if (!error)
                error = std::current_exception();
        }
        {
            std::lock_guard lock(handoff.mutex);
            handoff.error = error;
            handoff.ended = true;
        }
        wake();
    });
    // Paints, timers and the worker's batches; keys and clicks wait until the run is over.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    worker.join();

    if (showError)
        std::rethrow_exception(showError);
    if (handoff.error)
        std::rethrow_exception(handoff.error);
}

} // namespace rodozez
