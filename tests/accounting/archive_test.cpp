// The archive and its collector: which rows of an MRTG log are settled, how the archive and a
// live log are merged, and that the archive survives what a server does to it (two collectors at
// once, a log missing between MRTG's renames, a full disk, a foreign file, a clock set back).
#include <sys/mount.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "archive.h"
#include "collector.h"
#include "errors.h"
#include "temp_folder.h"

namespace rodozez {

// How a failed comparison shows a stretch.
void PrintTo(const Stretch& s, std::ostream* out) {
    *out << "[" << s.from << "," << s.to << ") " << s.inRate << "/" << s.outRate;
    if (s.inMax)
        *out << " max " << *s.inMax << "/" << *s.outMax;
}

namespace {

using testing_support::TempFolder;
namespace fs = std::filesystem;

std::vector<Stretch> Settled(const std::string& text, std::optional<std::int64_t> heldEnd) {
    std::istringstream in(text);
    std::string current;
    return SettledStretches(
        [&](std::string_view& line) {
            if (!std::getline(in, current))
                return false;
            line = current;
            return true;
        },
        heldEnd);
}

Stretch S(std::int64_t from, std::int64_t to, std::int64_t in, std::int64_t out,
          std::optional<std::int64_t> inMax = std::nullopt,
          std::optional<std::int64_t> outMax = std::nullopt) {
    return {from, to, in, out, inMax, outMax};
}

// A log as MRTG writes it at a poll 7 s after 1200: the counters, the poll itself and the poll
// before off the grid, then grid rows and a coarse one.
constexpr const char* kMrtgLog = "1207 5000 6000\n"
                                 "1207 10 20 10 20\n"
                                 "905 11 21 11 21\n"
                                 "900 12 22 14 24\n"
                                 "600 13 23 15 25\n"
                                 "300 14 24 16 26\n"
                                 "-1500 15 25 17 27\n";

struct SettledCase {
    const char* name;
    const char* log;
    std::optional<std::int64_t> heldEnd;
    std::vector<Stretch> expected;
};

class SettledTest : public testing::TestWithParam<SettledCase> {};

TEST_P(SettledTest, TakesTheGridRowsBelowThePollNewerThanTheArchive) {
    EXPECT_THAT(Settled(GetParam().log, GetParam().heldEnd),
                testing::ElementsAreArray(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(
    Logs, SettledTest,
    testing::Values(
        // The two rows off the grid change at MRTG's next run; the last row covers nothing.
        SettledCase{"FirstCollection",
                    kMrtgLog,
                    std::nullopt,
                    {S(-1500, 300, 14, 24, 16, 26), S(300, 600, 13, 23, 15, 25),
                     S(600, 900, 12, 22, 14, 24)}},
        SettledCase{"OnlyWhatTheArchiveLacks", kMrtgLog, 600, {S(600, 900, 12, 22, 14, 24)}},
        SettledCase{"NothingNew", kMrtgLog, 900, {}},
        // After a long pause the rows newer than the archive are coarse already: the part over
        // seconds the archive lacks is stored with its average.
        SettledCase{"CoarseRowOverTheArchivesEnd",
                    kMrtgLog,
                    -600,
                    {S(-600, 300, 14, 24, 16, 26), S(300, 600, 13, 23, 15, 25),
                     S(600, 900, 12, 22, 14, 24)}},
        // A poll exactly on the grid is still the newest row, averaged again at the next run.
        SettledCase{"PollOnTheGrid",
                    "1200 1 1\n1200 9 9 9 9\n900 8 8 8 8\n600 7 7 7 7\n",
                    std::nullopt,
                    {S(600, 900, 8, 8, 8, 8)}},
        // A log of our own, without MRTG's first line: its first entry is the newest poll.
        SettledCase{"NoCounterLine",
                    "900 1 2 0\n600 3 4 0\n300 5 6 0\n",
                    std::nullopt,
                    {S(300, 600, 3, 4)}},
        // A clock set back: the entry above an older stamp covers nothing, as in the summary.
        SettledCase{"TimeBackwards",
                    "1500 0 0\n1500 1 1 1 1\n1200 2 2 2 2\n900 3 3 3 3\n1800 4 4 4 4\n600 5 5 5 5\n"
                    "300 6 6 6 6\n",
                    std::nullopt,
                    {S(300, 600, 5, 5, 5, 5), S(600, 1800, 4, 4, 4, 4), S(900, 1200, 2, 2, 2, 2)}},
        SettledCase{"BlankAndShortLinesPassedOver",
                    "1207 0 0\n\n1207 1 1 1 1\n900 2 2 2 2\nnoise\n600 3 3 3 3\n",
                    std::nullopt,
                    {S(600, 900, 2, 2, 2, 2)}}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(SettledStretches, ABadRateEndsTheLogWithTheReportsMessage) {
    try {
        Settled("1207 0 0\n1207 1 1 1 1\n900 1x 2 2 2\n600 3 3 3 3\n", std::nullopt);
        FAIL() << "no error";
    } catch (const InvalidNumberError& e) {
        EXPECT_EQ(e.Message(), "'1x' is not a valid integer value");
    }
}

TEST(SettledStretches, StopsReadingAtTheArchivesEnd) {
    // A run's cost follows the new rows: the lines below the held end are never asked for.
    std::vector<std::string> lines = {"1207 0 0", "1207 1 1 1 1", "900 2 2 2 2", "600 3 3 3 3",
                                      "300 4 4 4 4"};
    for (int i = 0; i < 1000; ++i)
        lines.push_back("bad line that would fail");
    std::size_t read = 0;
    const auto stretches = SettledStretches(
        [&](std::string_view& line) {
            if (read == lines.size())
                return false;
            line = lines[read++];
            return true;
        },
        600);
    EXPECT_THAT(stretches, testing::ElementsAre(S(600, 900, 2, 2, 2, 2)));
    EXPECT_EQ(read, 4u);
}

struct MergeCase {
    const char* name;
    std::vector<Stretch> archived;
    std::vector<Stretch> live;
    std::vector<Stretch> expected;
};

class MergeTest : public testing::TestWithParam<MergeCase> {};

TEST_P(MergeTest, TakesTheArchiveAndTheLiveLogWhereTheArchiveIsSilent) {
    EXPECT_THAT(MergeStretches(GetParam().archived, GetParam().live),
                testing::ElementsAreArray(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(
    Sources, MergeTest,
    testing::Values(
        MergeCase{"EmptyArchive", {}, {S(0, 300, 1, 1)}, {S(0, 300, 1, 1)}},
        MergeCase{"NoLiveLog", {S(0, 300, 1, 1)}, {}, {S(0, 300, 1, 1)}},
        // The live log's coarse rows over archived seconds give way to the archive's finer ones;
        // its new rows follow.
        MergeCase{"ArchiveThenNewRows",
                  {S(0, 300, 1, 1), S(300, 600, 2, 2)},
                  {S(-1800, 0, 9, 9), S(0, 1800, 5, 5), S(1800, 2100, 6, 6)},
                  {S(-1800, 0, 9, 9), S(0, 300, 1, 1), S(300, 600, 2, 2), S(600, 1800, 5, 5),
                   S(1800, 2100, 6, 6)}},
        // A hole in the archive (a collector that ran too late) is filled from the log.
        MergeCase{"HoleInTheArchive",
                  {S(0, 300, 1, 1), S(900, 1200, 2, 2)},
                  {S(0, 1800, 5, 5)},
                  {S(0, 300, 1, 1), S(300, 900, 5, 5), S(900, 1200, 2, 2), S(1200, 1800, 5, 5)}},
        MergeCase{"LiveWhollyArchived",
                  {S(0, 300, 1, 1), S(300, 600, 2, 2)},
                  {S(100, 500, 7, 7)},
                  {S(0, 300, 1, 1), S(300, 600, 2, 2)}},
        // A clock set back: the archive gives its rows by their ends, so their starts are out
        // of order; they still come out oldest start first, before the log's new rows.
        MergeCase{"ArchivedStartsOutOfOrder",
                  {S(300, 600, 1, 1), S(900, 1200, 2, 2), S(600, 1800, 3, 3)},
                  {S(1800, 2100, 6, 6)},
                  {S(300, 600, 1, 1), S(600, 1800, 3, 3), S(900, 1200, 2, 2), S(1800, 2100, 6, 6)}},
        // Holes on both sides of archived rows and between them, each filled in its place.
        MergeCase{"PiecesAmongArchivedRows",
                  {S(300, 600, 1, 1), S(900, 1200, 2, 2), S(1200, 1500, 3, 3), S(2100, 2400, 4, 4)},
                  {S(0, 3000, 5, 5)},
                  {S(0, 300, 5, 5), S(300, 600, 1, 1), S(600, 900, 5, 5), S(900, 1200, 2, 2),
                   S(1200, 1500, 3, 3), S(1500, 2100, 5, 5), S(2100, 2400, 4, 4),
                   S(2400, 3000, 5, 5)}},
        MergeCase{"KeepsTheMaxima",
                  {S(600, 900, 1, 1, 3, 3)},
                  {S(0, 1200, 2, 2, 8, 9)},
                  {S(0, 600, 2, 2, 8, 9), S(600, 900, 1, 1, 3, 3), S(900, 1200, 2, 2, 8, 9)}}),
    [](const auto& test) { return std::string(test.param.name); });

std::string FileBytes(const std::string& path) {
    std::ifstream in(fs::path(path), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Everything an archive holds, for comparing two of them.
std::vector<std::pair<std::string, std::vector<Stretch>>> Contents(Archive& archive) {
    std::vector<std::pair<std::string, std::vector<Stretch>>> contents;
    for (const std::string& log : archive.Logs())
        contents.emplace_back(log, archive.Read(log, INT64_MIN, INT64_MAX));
    return contents;
}

// A log as MRTG writes it at a poll at `poll` off the grid, the poll before 300 s earlier: those
// two rows, then `rows` 5-minute rows from the grid down, rates from `seed`.
std::string MrtgLog(std::int64_t poll, int rows, int seed = 0) {
    std::string text = std::to_string(poll) + " 1 1\n" + std::to_string(poll) + " 5 5 5 5\n" +
                       std::to_string(poll - kMrtgStep) + " 6 6 6 6\n";
    std::int64_t t = (poll - kMrtgStep) / kMrtgStep * kMrtgStep;
    for (int i = 0; i < rows; ++i, t -= kMrtgStep) {
        const std::string rate = std::to_string((i * 7919 + seed) % 100000);
        text += std::to_string(t) + " " + rate + " " + rate + " " + rate + " " + rate + "\n";
    }
    return text;
}

TEST(Archive, StoresAndReadsStretchesWithTheirMaxima) {
    TempFolder folder;
    const std::string path = folder.PathOf("archive.db");
    {
        auto archive = OpenSqliteArchive(path, ArchiveMode::Collect);
        EXPECT_EQ(archive->HeldEnd("/a.log"), std::nullopt);
        EXPECT_EQ(archive->Append(
                      "/a.log",
                      [](const auto& held) {
                          EXPECT_EQ(held, std::nullopt);
                          return std::vector<Stretch>{S(0, 300, 1, 2, 3, 4), S(300, 600, 5, 6)};
                      }),
                  2u);
        EXPECT_EQ(archive->HeldEnd("/a.log"), 600);
        archive->Append("/c.log",
                        [](const auto&) { return std::vector<Stretch>{S(0, 900, 7, 7)}; });
        EXPECT_EQ(archive->HeldEndsOf({"/a.log", "/b.log", "/c.log"}),
                  (HeldEnds{{"/a.log", 600}, {"/c.log", 900}}));
    }
    auto reader = OpenSqliteArchive(path, ArchiveMode::Read);
    EXPECT_THAT(reader->Read("/a.log", 0, 600),
                testing::ElementsAre(S(0, 300, 1, 2, 3, 4), S(300, 600, 5, 6)));
    EXPECT_THAT(reader->Read("/a.log", 300, 301), testing::ElementsAre(S(300, 600, 5, 6)));
    EXPECT_THAT(reader->Read("/a.log", 600, 900), testing::IsEmpty());
    EXPECT_THAT(reader->Read("/b.log", 0, 900), testing::IsEmpty());
    EXPECT_THAT(reader->Logs(), testing::ElementsAre("/a.log", "/c.log"));
}

TEST(Archive, AFailedProducerLeavesTheArchiveAsItWas) {
    TempFolder folder;
    auto archive = OpenSqliteArchive(folder.PathOf("archive.db"), ArchiveMode::Collect);
    archive->Append("/a.log", [](const auto&) { return std::vector<Stretch>{S(0, 300, 1, 1)}; });
    EXPECT_THROW(
        archive->Append(
            "/a.log", [](const auto&) -> std::vector<Stretch> { throw InvalidNumberError("bad"); }),
        InvalidNumberError);
    // A stretch already held breaks the store midway: nothing of this run stays.
    EXPECT_THROW(
        archive->Append("/a.log",
                        [](const auto&) {
                            return std::vector<Stretch>{S(300, 600, 2, 2), S(0, 300, 1, 1)};
                        }),
        ArchiveError);
    EXPECT_THAT(archive->Read("/a.log", INT64_MIN, INT64_MAX),
                testing::ElementsAre(S(0, 300, 1, 1)));
}

struct RefusedFile {
    const char* name;
    std::string bytes; // empty: made by sqlite3 below
    const char* message;
};

TEST(Archive, RefusesAFileThatIsNotAnArchiveAndLeavesItUntouched) {
    TempFolder folder;
    const std::string text = folder.Write("notes.txt", "1207 0 0\nthis is a log, not an archive\n");
    std::string damaged(4096, '\0');
    damaged.replace(0, 16, std::string("SQLite format 3\0", 16));
    const std::string torn = folder.Write("torn.db", damaged);
    const std::string foreign = folder.PathOf("foreign.db");
    const std::string later = folder.PathOf("later.db");
    { auto made = OpenSqliteArchive(later, ArchiveMode::Collect); }
    // Another program's database, and an archive of a later schema, made through SQLite itself.
    ASSERT_EQ(
        std::system(
            ("sqlite3 '" + foreign + "' 'CREATE TABLE t(a); INSERT INTO t VALUES(1)'").c_str()),
        0);
    ASSERT_EQ(std::system(("sqlite3 '" + later + "' 'PRAGMA user_version = 7'").c_str()), 0);
    for (const auto& [path, message] : std::vector<std::pair<std::string, std::string>>{
             {text, "file is not a database"},
             {torn, "file is not a database"},
             {foreign, "not a Rodozez archive"},
             {later, "written by a later Rodozez (schema version 7)"}}) {
        const std::string before = FileBytes(path);
        for (const ArchiveMode mode : {ArchiveMode::Collect, ArchiveMode::Read}) {
            try {
                OpenSqliteArchive(path, mode);
                ADD_FAILURE() << path << " was opened";
            } catch (const ArchiveError& e) {
                EXPECT_THAT(e.what(), testing::StartsWith(path + ": "));
                EXPECT_THAT(e.what(), testing::HasSubstr(message));
            }
        }
        EXPECT_EQ(FileBytes(path), before) << path;
    }
    EXPECT_THROW(OpenSqliteArchive(folder.PathOf("missing.db"), ArchiveMode::Read), ArchiveError);
    EXPECT_FALSE(fs::exists(folder.PathOf("missing.db")));
}

TEST(Collector, CollectingAgainAddsOnlyTheNewRows) {
    TempFolder folder;
    const std::string log = folder.Write("a.log", MrtgLog(3007, 10));
    auto archive = OpenSqliteArchive(folder.PathOf("archive.db"), ArchiveMode::Collect);
    CollectResult first = CollectLog(*archive, log);
    EXPECT_EQ(first.added, 9u); // the oldest row covers nothing
    EXPECT_EQ(first.heldEnd, 2700);
    EXPECT_EQ(first.log, LogIdentity(log));
    EXPECT_EQ(CollectLog(*archive, log).added, 0u);
    folder.Write("a.log", MrtgLog(3607, 10));
    const CollectResult second = CollectLog(*archive, log);
    EXPECT_EQ(second.added, 2u);
    EXPECT_EQ(second.heldEnd, 3300);
    // The same log by another name is the same log.
    fs::create_directory(fs::path(folder.PathOf("sub")));
    EXPECT_EQ(CollectLog(*archive, folder.PathOf("sub/../a.log")).log, first.log);
    EXPECT_EQ(archive->Logs().size(), 1u);
}

TEST(LogIdentity, EveryNameOfALogGivesItsCanonicalPath) {
    TempFolder folder;
    const std::string canonical =
        fs::canonical(fs::path(folder.Write("a.log", "1 0 0\n"))).string();
    const std::string other = fs::canonical(fs::path(folder.PathOf("."))).string() + "/sub/a.log";
    fs::create_directory(fs::path(folder.PathOf("sub")));
    folder.Write("sub/a.log", "1 0 0\n");
    fs::create_directory_symlink(fs::path(folder.PathOf("sub")), fs::path(folder.PathOf("link")));
    fs::create_symlink(fs::path(folder.PathOf("a.log")), fs::path(folder.PathOf("b.log")));
    // In turn, so that a folder resolved for one name is never taken for another's.
    LogIdentities identities;
    for (const auto& [name, identity] : std::vector<std::pair<std::string, std::string>>{
             {"a.log", canonical},
             {"sub/a.log", other},
             {"link/a.log", other},
             {"link/../a.log", canonical},
             {"sub/../a.log", canonical},
             {"b.log", canonical},
             {"./a.log", canonical},
             {"link/a.log", other},
             {"link/missing.log", fs::path(other).replace_filename("missing.log").string()}}) {
        EXPECT_EQ(LogIdentity(folder.PathOf(name)), identity) << name;
        EXPECT_EQ(identities(folder.PathOf(name)), identity) << name;
    }
}

TEST(Collector, WaitsForALogMissingBetweenMrtgsRenames) {
    TempFolder folder;
    const std::string log = folder.PathOf("a.log");
    auto archive = OpenSqliteArchive(folder.PathOf("archive.db"), ArchiveMode::Collect);
    // MRTG is between its renames: the log is NAME.old and comes back in a moment.
    folder.Write("a.old", MrtgLog(3007, 10, 1));
    std::thread mrtg([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        folder.Write("a.tmp", MrtgLog(3307, 11, 1));
        fs::rename(fs::path(folder.PathOf("a.tmp")), fs::path(log));
    });
    const CollectResult waited = CollectLog(*archive, log, {100, 10});
    mrtg.join();
    EXPECT_FALSE(waited.readOld);
    EXPECT_EQ(waited.heldEnd, 3000);

    // A log that stays away: its .old is read, so the collection is not lost.
    fs::remove(fs::path(log));
    folder.Write("a.old", MrtgLog(3607, 12, 1));
    const CollectResult old = CollectLog(*archive, log, {3, 1});
    EXPECT_TRUE(old.readOld);
    EXPECT_EQ(old.heldEnd, 3300);
    EXPECT_EQ(old.log, waited.log);

    fs::remove(fs::path(folder.PathOf("a.old")));
    EXPECT_THROW(CollectLog(*archive, log, {3, 1}), FileError);
}

TEST(Collector, KeepsTheOlderRowsWhenTheClockWasSetBack) {
    TempFolder folder;
    const std::string log = folder.Write("a.log", MrtgLog(30007, 20));
    auto archive = OpenSqliteArchive(folder.PathOf("archive.db"), ArchiveMode::Collect);
    CollectLog(*archive, log);
    const auto before = archive->Read(LogIdentity(log), INT64_MIN, INT64_MAX);
    ASSERT_EQ(before.size(), 19u);
    // Set back by a day: the log's rows are all older than the archive's end.
    folder.Write("a.log", MrtgLog(30007 - 86400, 20, 5));
    EXPECT_EQ(CollectLog(*archive, log).added, 0u);
    EXPECT_EQ(archive->Read(LogIdentity(log), INT64_MIN, INT64_MAX), before);
    // Once the clock is past the archive again, the new rows come in after the old ones.
    folder.Write("a.log", MrtgLog(30007 + 1200, 30, 5));
    EXPECT_EQ(CollectLog(*archive, log).added, 4u);
    const auto after = archive->Read(LogIdentity(log), INT64_MIN, INT64_MAX);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), after.begin()));
}

TEST(Collector, TwoCollectorsAtOnceStoreWhatOneStores) {
    TempFolder folder;
    std::vector<std::string> logs;
    for (int i = 0; i < 8; ++i)
        logs.push_back(folder.Write("log" + std::to_string(i) + ".log", MrtgLog(600007, 1500, i)));
    const auto collectAll = [&](const std::string& archivePath) {
        auto archive = OpenSqliteArchive(archivePath, ArchiveMode::Collect);
        for (const std::string& log : logs)
            CollectLog(*archive, log);
    };
    collectAll(folder.PathOf("one.db"));
    std::thread first(collectAll, folder.PathOf("two.db"));
    std::thread second(collectAll, folder.PathOf("two.db"));
    first.join();
    second.join();
    auto one = OpenSqliteArchive(folder.PathOf("one.db"), ArchiveMode::Read);
    auto two = OpenSqliteArchive(folder.PathOf("two.db"), ArchiveMode::Read);
    EXPECT_EQ(Contents(*two), Contents(*one));
}

// A run reads the ends of a batch of logs at once; a log with nothing new then costs no write.
TEST(Collector, ALogWithNothingNewWaitsForNoWriter) {
    TempFolder folder;
    const std::string log = folder.Write("a.log", MrtgLog(30007, 20));
    const std::string path = folder.PathOf("archive.db");
    auto archive = OpenSqliteArchive(path, ArchiveMode::Collect);
    CollectLog(*archive, log);
    const HeldBefore known{LogIdentity(log),
                           archive->HeldEndsOf({LogIdentity(log)}).at(LogIdentity(log))};
    auto writer = OpenSqliteArchive(path, ArchiveMode::Collect);
    writer->Append("/another.log", [&](const auto&) {
        // This transaction holds the archive for writing: a collector wanting to write would
        // wait for it through the busy timeout, then fail.
        const auto started = std::chrono::steady_clock::now();
        const CollectResult result = CollectLog(*archive, log, {}, &known);
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
        EXPECT_EQ(result.added, 0u);
        EXPECT_EQ(result.heldEnd, 29700);
        return std::vector<Stretch>{};
    });
}

// The ends read for a batch of logs may be old by the time a log's turn comes: another collector
// stored the log meanwhile. What it stored is neither stored again nor cut.
TEST(Collector, EndsReadBeforeAnotherCollectorStoredTheLogStoreWhatOneStores) {
    TempFolder folder;
    const std::string log = folder.Write("a.log", MrtgLog(30007, 20));
    const auto collect = [&](Archive& archive, int poll, const HeldBefore* known) {
        // A row keeps its rates from one poll to the next, as with MRTG.
        const int polls = (poll - 30007) / 300;
        folder.Write("a.log", MrtgLog(poll, 20 + polls, (100000 - polls * 7919 % 100000) % 100000));
        return CollectLog(archive, log, {}, known);
    };
    auto ours = OpenSqliteArchive(folder.PathOf("ours.db"), ArchiveMode::Collect);
    auto theirs = OpenSqliteArchive(folder.PathOf("ours.db"), ArchiveMode::Collect);
    auto one = OpenSqliteArchive(folder.PathOf("one.db"), ArchiveMode::Collect);
    collect(*ours, 30007, nullptr);
    collect(*one, 30007, nullptr);
    const HeldBefore known{LogIdentity(log),
                           ours->HeldEndsOf({LogIdentity(log)}).at(LogIdentity(log))};
    // They store the next poll's row; we come to the same log against the older end.
    EXPECT_EQ(collect(*theirs, 30307, nullptr).added, 1u);
    EXPECT_EQ(collect(*ours, 30307, &known).added, 0u);
    // And two polls on: two rows, not three.
    const CollectResult later = collect(*ours, 30907, &known);
    EXPECT_EQ(later.added, 2u);
    EXPECT_EQ(later.heldEnd, 30600);
    collect(*one, 30907, nullptr);
    EXPECT_EQ(Contents(*ours), Contents(*one));
}

// A small filesystem of its own, to fill: only root may mount one.
class FullDisk : public testing::Test {
protected:
    void SetUp() override {
        if (::geteuid() != 0)
            GTEST_SKIP() << "mounting a small tmpfs needs root";
        m_mount = folder.PathOf("disk");
        fs::create_directory(fs::path(m_mount));
        if (::mount("tmpfs", m_mount.c_str(), "tmpfs", 0, "size=256k") != 0)
            GTEST_SKIP() << "this system does not let the test mount a tmpfs";
        m_mounted = true;
    }
    void TearDown() override {
        if (m_mounted)
            ::umount(m_mount.c_str());
    }

    TempFolder folder;
    std::string m_mount;
    bool m_mounted = false;
};

TEST_F(FullDisk, GivesAnErrorAndLeavesTheArchiveUnchanged) {
    const std::string small = folder.Write("small.log", MrtgLog(30007, 20));
    const std::string large = folder.Write("large.log", MrtgLog(3000007, 8000));
    const std::string path = m_mount + "/archive.db";
    auto archive = OpenSqliteArchive(path, ArchiveMode::Collect);
    CollectLog(*archive, small);
    const auto before = Contents(*archive);
    {
        // Fill what is left of the disk.
        std::ofstream filler(fs::path(m_mount) / "filler", std::ios::binary);
        const std::string block(4096, 'x');
        while (filler.write(block.data(), static_cast<std::streamsize>(block.size())))
            ;
    }
    try {
        CollectLog(*archive, large);
        ADD_FAILURE() << "the full disk went unnoticed";
    } catch (const ArchiveError& e) {
        EXPECT_THAT(e.what(), testing::HasSubstr("full"));
    }
    fs::remove(fs::path(m_mount) / "filler");
    EXPECT_EQ(Contents(*archive), before);
    auto reopened = OpenSqliteArchive(path, ArchiveMode::Read);
    EXPECT_EQ(Contents(*reopened), before);
}

} // namespace
} // namespace rodozez
