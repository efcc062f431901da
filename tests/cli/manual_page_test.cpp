// The manual page and --help (all four modes) must list the same options: an option added to the
// program but not to the page, or left in the page after it is gone, fails here.

#include <cstdio>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

namespace {

using Options = std::set<std::string>;

std::string Output(const std::string& arguments) {
    const std::string command = std::string("LC_ALL=C '") + RODOZEZ_SUM + "' " + arguments;
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        return {};
    std::string text;
    char block[4096];
    for (std::size_t got = 0; (got = std::fread(block, 1, sizeof block, pipe)) > 0;)
        text.append(block, got);
    EXPECT_EQ(::pclose(pipe), 0) << command;
    return text;
}

// The names in the option column of --help's "Options:" block ("-h, --help", "--by <day|month>").
Options OptionsOfHelp(const std::string& help) {
    std::istringstream lines(help);
    std::string line;
    while (std::getline(lines, line) && line != "Options:") {
    }
    Options options;
    const std::regex name(R"((^|[ ,])(--?[a-zA-Z][a-z-]*))");
    while (std::getline(lines, line) && !line.empty()) {
        const std::size_t first = line.find_first_not_of(' ');
        if (first == std::string::npos || line[first] != '-')
            continue; // a description's second line
        const std::string column = line.substr(0, line.find("  ", first));
        for (std::sregex_iterator it(column.begin(), column.end(), name), end; it != end; ++it)
            options.insert((*it)[2]);
    }
    return options;
}

// The bold names in the tags (the line after each .TP) of the page's OPTIONS section.
Options OptionsOfManualPage(const std::string& page) {
    std::istringstream lines(page);
    std::string line;
    while (std::getline(lines, line) && line != ".SH OPTIONS") {
    }
    Options options;
    const std::regex name(R"(\\fB((\\-){1,2}[a-zA-Z][a-z\\-]*)\\fR)");
    bool tag = false;
    while (std::getline(lines, line) && !line.starts_with(".SH")) {
        if (tag) {
            for (std::sregex_iterator it(line.begin(), line.end(), name), end; it != end; ++it)
                options.insert(std::regex_replace((*it)[1].str(), std::regex(R"(\\-)"), "-"));
        }
        tag = line == ".TP";
    }
    return options;
}

TEST(ManualPage, ListsTheOptionsThatHelpLists) {
    std::ifstream in(RODOZEZ_MANUAL_PAGE);
    ASSERT_TRUE(in) << RODOZEZ_MANUAL_PAGE;
    const std::string page(std::istreambuf_iterator<char>(in), {});

    const Options report = OptionsOfHelp(Output("--help"));
    const Options summary = OptionsOfHelp(Output("--summary --help"));
    const Options collect = OptionsOfHelp(Output("--collect --help"));
    const Options check = OptionsOfHelp(Output("--check --help"));
    // Guards against a parser that finds nothing in either text.
    ASSERT_TRUE(report.contains("--start") && report.contains("-h")) << report.size();
    ASSERT_TRUE(summary.contains("--tz")) << summary.size();
    ASSERT_TRUE(collect.contains("--archive")) << collect.size();
    ASSERT_TRUE(check.contains("--warning-bytes") && check.contains("-V")) << check.size();

    Options help = report;
    help.insert(summary.begin(), summary.end());
    help.insert(collect.begin(), collect.end());
    help.insert(check.begin(), check.end());
    EXPECT_EQ(OptionsOfManualPage(page), help);
}

} // namespace
