/*
 * Checks how an MRTG configuration is read into targets, each with a name, title and log path, and
 * whether RRDtool keeps the logs. Keywords and target names match in any case, and continuation
 * lines are joined. Include pulls another file in at its place, with relative paths resolved from
 * the main config's folder. Directory and Title fall back to [_] defaults set earlier. Most tests
 * parse text through an in-memory file map; the last reads real files from a temporary folder.
 */
#include "mrtg_config.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "errors.h"
#include "temp_folder.h"

namespace rodozez {

// Lets gtest show a target in failure messages; it sits in the type's namespace so that
// argument-dependent lookup finds it.
void PrintTo(const MrtgTarget& target, std::ostream* out) {
    *out << "{" << target.name << ", " << target.title << ", " << target.logPath << "}";
}

namespace {

using testing::ElementsAre;

// Files by path, as an include would find them; any other path is not found.
struct FakeFiles {
    std::map<std::string, std::string> files;
    // Every path requested, in order, so tests can check which includes were followed and when.
    std::vector<std::string> asked;

    // The returned function keeps a pointer to this object, so the FakeFiles must outlive any read
    // that uses it; a path missing from the map throws as a missing file.
    ConfigFileReader Reader() {
        return [this](const std::string& path) {
            asked.push_back(path);
            const auto found = files.find(path);
            if (found == files.end())
                ThrowFileError(FileFault::NotFound, 2);
            return found->second;
        };
    }
};

MrtgConfig Read(const std::string& text, FakeFiles& files) {
    // Reads the text as if it came from /etc/mrtg/mrtg.cfg, so relative includes resolve under
    // /etc/mrtg.
    return ReadMrtgConfigText(text, "/etc/mrtg/mrtg.cfg", files.Reader());
}

TEST(MrtgConfig, FindsEachTargetsLogInTheLogFolderAndItsDirectory) {
    FakeFiles files;
    const MrtgConfig config = Read("# MRTG's usual layout\n"
                                   "WorkDir: /var/www/mrtg\n"
                                   "Target[router_2]: 2:public@10.0.0.1\n"
                                   "Title[router_2]: Uplink\n"
                                   "Directory[router_2]: core/\n"
                                   "target[Switch-B]: 3:public@10.0.0.2\n"
                                   "DIRECTORY[switch-b]: access\n"
                                   "MaxBytes[switch-b]: 125000000\n",
                                   files);
    EXPECT_FALSE(config.rrdtool);
    // Names come out in lower case, so DIRECTORY[switch-b] applies to target[Switch-B]. The title
    // falls back to the name, core/ gets no doubled slash, and MaxBytes leaves the target as it
    // is.
    EXPECT_THAT(
        config.targets,
        ElementsAre(MrtgTarget{"router_2", "Uplink", "/var/www/mrtg/core/router_2.log"},
                    MrtgTarget{"switch-b", "switch-b", "/var/www/mrtg/access/switch-b.log"}));
}

TEST(MrtgConfig, JoinsContinuationLinesAndPassesOverCommentsAndBlankLines) {
    FakeFiles files;
    const MrtgConfig config = Read("LogDir: /srv/logs/\r\n"
                                   "Target[a]: 1:c@h\n"
                                   "Title[a]: Traffic of\n"
                                   "\tthe main\n"
                                   "   uplink   \n"
                                   "# Title[a]: not this\n"
                                   "   # a comment even when indented\n"
                                   "\n"
                                   "  \t \n"
                                   "Target[b]: 2:c@h\n",
                                   files);
    // The indented lines join the title with one space each and lose their outer blanks. An
    // indented # line is still a comment, not a continuation, and the CRLF after LogDir is
    // dropped.
    EXPECT_THAT(config.targets,
                ElementsAre(MrtgTarget{"a", "Traffic of the main uplink", "/srv/logs/a.log"},
                            MrtgTarget{"b", "b", "/srv/logs/b.log"}));
}

TEST(MrtgConfig, PrefersWorkDirAsMrtgDoesAndTakesDefaultsForLaterTargets) {
    FakeFiles files;
    const MrtgConfig config = Read("LogDir: /logs\n"
                                   "WorkDir: /work\n"
                                   "Target[early]: 1:c@h\n"
                                   "Directory[_]: all\n"
                                   "Title[_]: Port\n"
                                   "Target[late]: 2:c@h\n"
                                   "Target[own]: 3:c@h\n"
                                   "Directory[own]: mine\n"
                                   "Title[^]: prefix only for pages\n",
                                   files);
    // WorkDir wins though LogDir comes first. The [_] defaults reach only targets after them, a
    // target's own Directory overrides the default, and Title[^] never becomes a title.
    EXPECT_THAT(config.targets, ElementsAre(MrtgTarget{"early", "early", "/work/early.log"},
                                            MrtgTarget{"late", "Port", "/work/all/late.log"},
                                            MrtgTarget{"own", "Port", "/work/mine/own.log"}));
    // A relative LogDir stays relative in the log path.
    EXPECT_EQ(Read("LogDir: logs\nTarget[x]: 1:c@h\n", files).targets.at(0).logPath, "logs/x.log");
}

TEST(MrtgConfig, FollowsIncludesFromTheConfigsFolder) {
    FakeFiles files;
    files.files["/etc/mrtg/conf.d/core.inc"] = "Target[core]: 1:c@h\n"
                                               "Include: /abs/edge.inc\n"
                                               "Title[core]: Core\n";
    files.files["/abs/edge.inc"] = "Target[edge]: 2:c@h\n";
    const MrtgConfig config = Read("WorkDir: /w\n"
                                   "INCLUDE:   conf.d/core.inc  \n"
                                   "Target[last]: 3:c@h\n",
                                   files);
    // An included file is read when its Include line is reached, an Include inside it is followed
    // at once, and Title[core], which comes after that nested Include, still applies to core.
    EXPECT_THAT(files.asked, ElementsAre("/etc/mrtg/conf.d/core.inc", "/abs/edge.inc"));
    EXPECT_THAT(config.targets, ElementsAre(MrtgTarget{"core", "Core", "/w/core.log"},
                                            MrtgTarget{"edge", "edge", "/w/edge.log"},
                                            MrtgTarget{"last", "last", "/w/last.log"}));
}

TEST(MrtgConfig, FailsOnAMissingIncludeALoopAndNoLogFolder) {
    FakeFiles files;
    // Each error names the file at fault: the missing include, the include that nests too deep, or
    // the main config when no log folder is given.
    EXPECT_THAT([&] { Read("WorkDir: /w\nInclude: gone.inc\n", files); },
                testing::ThrowsMessage<MrtgConfigError>(
                    testing::StrEq("/etc/mrtg/gone.inc: File not found")));
    files.files["/etc/mrtg/self.inc"] = "Include: self.inc\n";
    // A file that includes itself hits the depth limit of 100 instead of looping.
    EXPECT_THAT([&] { Read("Include: self.inc\n", files); },
                testing::ThrowsMessage<MrtgConfigError>(
                    testing::StrEq("/etc/mrtg/self.inc: Includes nest more than 100 deep")));
    EXPECT_THAT([&] { Read("Target[a]: 1:c@h\n", files); },
                testing::ThrowsMessage<MrtgConfigError>(
                    testing::StrEq("/etc/mrtg/mrtg.cfg: Neither WorkDir nor LogDir is given")));
}

TEST(MrtgConfig, TellsWhenTheLogsAreKeptByRrdtool) {
    FakeFiles files;
    // The keyword matches in any case and the value's blanks are trimmed; rateup leaves rrdtool
    // false.
    const MrtgConfig config = Read("WorkDir: /w\nlogformat:  RRDtool \nTarget[a]: 1:c@h\n", files);
    EXPECT_TRUE(config.rrdtool);
    EXPECT_FALSE(Read("WorkDir: /w\nLogFormat: rateup\n", files).rrdtool);
}

TEST(MrtgConfig, ReadsTheFileAndItsIncludesFromTheDisk) {
    const testing_support::TempFolder folder;
    // CRLF line ends on disk; more.cfg resolves next to mrtg.cfg.
    std::ofstream(folder.PathOf("mrtg.cfg")) << "WorkDir: /w\r\nInclude: more.cfg\r\n";
    std::ofstream(folder.PathOf("more.cfg")) << "Target[disk]: 1:c@h\n";
    EXPECT_THAT(ReadMrtgConfig(folder.PathOf("mrtg.cfg")).targets,
                ElementsAre(MrtgTarget{"disk", "disk", "/w/disk.log"}));
    EXPECT_THAT([&] { ReadMrtgConfig(folder.PathOf("none.cfg")); },
                testing::ThrowsMessage<MrtgConfigError>(
                    testing::StrEq(folder.PathOf("none.cfg") + ": File not found")));
}

} // namespace
} // namespace rodozez
