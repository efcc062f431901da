// Reads an MRTG configuration as MRTG's own reader does, as far as finding the logs needs:
// its line rules, includes, per-target keywords with their defaults, and the log folder.

#include "mrtg_config.h"

#include <cstddef>
#include <map>
#include <set>
#include <utility>

#include "errors.h"
#include "log_file.h"
#include "log_text.h"

namespace rodozez {
namespace {

constexpr int kMostNestedIncludes = 100;

char Lower(char c) noexcept {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string Lower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower)
        c = Lower(c);
    return lower;
}

bool IsKeywordChar(char c) noexcept {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '*';
}

std::string_view TrimSpaces(std::string_view text) {
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return text;
}

// Whether `text` starts with `prefix`, in any case.
bool StartsWithWord(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && Lower(text.substr(0, prefix.size())) == prefix;
}

bool IsAbsolute(std::string_view path) {
    return (!path.empty() && (path[0] == '/' || path[0] == '\\')) ||
           (path.size() >= 2 && path[1] == ':');
}

// The folder part of `path` with its separator ("conf/" for "conf/mrtg.cfg"), or "".
std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// `folder` ending in a separator, so that a file name can follow it; "" stays "".
std::string WithSeparator(std::string folder) {
    if (!folder.empty() && folder.back() != '/' && folder.back() != '\\')
        folder += '/';
    return folder;
}

// A line "Keyword[name]: value" taken apart; MRTG's pattern is ^([A-Za-z0-9*]+)\[(\S+)\]\s*:.
struct TargetLine {
    std::string_view keyword;
    std::string_view name;
    std::string_view value;
};

bool SplitTargetLine(std::string_view line, TargetLine& parts) {
    std::size_t pos = 0;
    while (pos < line.size() && IsKeywordChar(line[pos]))
        ++pos;
    if (pos == 0 || pos == line.size() || line[pos] != '[')
        return false;
    const std::size_t nameStart = pos + 1;
    std::size_t runEnd = nameStart;
    while (runEnd < line.size() && line[runEnd] != ' ')
        ++runEnd;
    // The name runs to the last "]" of its run that is followed by spaces and ":".
    for (std::size_t close = runEnd; close > nameStart + 1; --close) {
        if (line[close - 1] != ']')
            continue;
        std::size_t colon = close;
        while (colon < line.size() && line[colon] == ' ')
            ++colon;
        if (colon < line.size() && line[colon] == ':') {
            parts = {line.substr(0, pos), line.substr(nameStart, close - 1 - nameStart),
                     TrimSpaces(line.substr(colon + 1))};
            return true;
        }
    }
    return false;
}

class ConfigReader {
public:
    ConfigReader(const std::string& path, const ConfigFileReader& readFile)
        : m_folder(FolderOf(path)), m_readFile(readFile) {}

    void Read(std::string_view text, int depth);
    MrtgConfig Result(const std::string& path) const;

private:
    void Include(std::string file, int depth);
    void TargetKeyword(const TargetLine& line);
    void Continue(std::string_view rest);

    std::string m_folder; // of the main file: includes are found from there
    const ConfigFileReader& m_readFile;
    std::map<std::string, std::string> m_global;
    std::map<std::string, std::map<std::string, std::string>> m_targets; // name -> keyword -> value
    std::map<std::string, std::string> m_defaults;                       // from Keyword[_]
    std::vector<std::string> m_order;                                    // names with a Target line
    std::set<std::string> m_listed;
    std::string* m_last = nullptr; // the value a continuation line adds to
    char m_joint = ' ';            // what joins it: a space for a target's keyword, else a break
};

void ConfigReader::Read(std::string_view text, int depth) {
    LogText lines(text);
    std::string_view raw;
    while (lines.ReadLine(raw)) {
        std::string line(raw);
        for (char& c : line)
            if (c == '\t')
                c = ' ';
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        const std::string_view trimmed = TrimSpaces(line);
        if (trimmed.empty() || trimmed.front() == '#')
            continue;
        if (StartsWithWord(line, "include:")) {
            Include(std::string(TrimSpaces(std::string_view(line).substr(8))), depth);
            continue;
        }
        if (line.front() == ' ') {
            Continue(trimmed);
            continue;
        }
        TargetLine target;
        if (SplitTargetLine(line, target)) {
            TargetKeyword(target);
            continue;
        }
        const std::size_t colon = line.find(':');
        if (colon != std::string::npos && line.find(' ') > colon) {
            m_last = &(m_global[Lower(std::string_view(line).substr(0, colon))] =
                           std::string(TrimSpaces(std::string_view(line).substr(colon + 1))));
            m_joint = '\n';
        }
        // Any other line means nothing to MRTG either; it refuses the file, this reader moves on.
    }
}

void ConfigReader::Include(std::string file, int depth) {
    if (!IsAbsolute(file))
        file = m_folder + file;
    if (depth >= kMostNestedIncludes)
        throw MrtgConfigError(file + ": Includes nest more than 100 deep");
    std::string text;
    try {
        text = m_readFile(file);
    } catch (const FileError& e) {
        throw MrtgConfigError(file + ": " + e.what());
    }
    Read(text, depth + 1);
}

void ConfigReader::TargetKeyword(const TargetLine& line) {
    const std::string keyword = Lower(line.keyword);
    const std::string name = Lower(line.name);
    m_joint = ' ';
    if (name == "_") {
        m_last = &(m_defaults[keyword] = std::string(line.value));
        return;
    }
    if (name == "^" || name == "$") { // prefixes and suffixes of values: nothing a log needs
        m_last = nullptr;
        return;
    }
    auto [target, isNew] = m_targets.try_emplace(name);
    if (isNew)
        target->second = m_defaults; // defaults spring into being with the target
    if (keyword == "target" && m_listed.insert(name).second)
        m_order.push_back(name);
    m_last = &(target->second[keyword] = std::string(line.value));
}

void ConfigReader::Continue(std::string_view rest) {
    if (m_last == nullptr)
        return;
    *m_last += m_joint;
    *m_last += rest;
}

MrtgConfig ConfigReader::Result(const std::string& path) const {
    MrtgConfig config;
    const auto global = [this](const char* keyword) {
        const auto found = m_global.find(keyword);
        return found == m_global.end() ? std::string() : found->second;
    };
    config.rrdtool = Lower(TrimSpaces(global("logformat"))) == "rrdtool";
    std::string folder = global("workdir");
    if (folder.empty())
        folder = global("logdir");
    if (folder.empty() && !m_order.empty() && !config.rrdtool)
        throw MrtgConfigError(path + ": Neither WorkDir nor LogDir is given");
    folder = WithSeparator(folder);

    for (const std::string& name : m_order) {
        const auto& keywords = m_targets.at(name);
        const auto value = [&keywords](const char* keyword) {
            const auto found = keywords.find(keyword);
            return found == keywords.end() ? std::string() : found->second;
        };
        std::string title = value("title");
        config.targets.push_back({name, title.empty() ? name : std::move(title),
                                  folder + WithSeparator(value("directory")) + name + ".log"});
    }
    return config;
}

// The whole file as text, read by the same rules as a log's lines.
std::string ReadTextFile(const std::string& path) {
    LogFile file(path);
    std::string text;
    std::string_view line;
    while (file.ReadLine(line)) {
        text += line;
        text += '\n';
    }
    file.Close();
    return text;
}

} // namespace

MrtgConfig ReadMrtgConfigText(std::string_view text, const std::string& path,
                              const ConfigFileReader& readFile) {
    ConfigReader reader(path, readFile);
    reader.Read(text, 0);
    return reader.Result(path);
}

MrtgConfig ReadMrtgConfig(const std::string& path) {
    std::string text;
    try {
        text = ReadTextFile(path);
    } catch (const FileError& e) {
        throw MrtgConfigError(path + ": " + e.what());
    }
    return ReadMrtgConfigText(text, path, ReadTextFile);
}

} // namespace rodozez
