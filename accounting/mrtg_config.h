#pragma once
// The logs an MRTG configuration names, found as MRTG finds them, so a summary can be asked for
// "every interface of this configuration" without listing the files.

#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace rodozez {

// One target of the configuration.
struct MrtgTarget {
    std::string name;    // as in Target[name], lower-cased as MRTG does
    std::string title;   // Title[name], or the name when there is none
    std::string logPath; // where MRTG keeps its log: log folder + Directory[name] + name.log

    bool operator==(const MrtgTarget&) const = default;
};

struct MrtgConfig {
    std::vector<MrtgTarget> targets; // in the order of their Target lines
    bool rrdtool = false;            // "LogFormat: rrdtool": MRTG keeps .rrd files, no logs
};

// A configuration (or a file it includes) cannot be read or names no folder for the logs. The
// message starts with the file's path: "PATH: File not found".
struct MrtgConfigError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Reads the whole file at `path` as text, its lines ended by "\n". Throws FileError.
using ConfigFileReader = std::function<std::string(const std::string& path)>;

// The targets of the configuration held in `text`, read from `path`:
// - "Keyword[name]: value" sets a target's keyword and "Keyword: value" a global one; keywords
//   and names in any case (MRTG lower-cases both). A line starting with white space continues
//   the line before it; lines starting with "#" and blank lines are passed over.
// - "Include: file" reads `file` there, through `readFile`; a relative path is taken from the
//   folder of `path`.
// - Keyword[_] gives a default to the targets named after it.
// - The log folder is WorkDir when given (MRTG then keeps everything there), else LogDir.
// Throws MrtgConfigError when an included file cannot be read, when includes nest more than
// 100 deep, and when targets exist but no folder is named.
MrtgConfig ReadMrtgConfigText(std::string_view text, const std::string& path,
                              const ConfigFileReader& readFile);

// ReadMrtgConfigText on the file at `path`, reading it and its includes from the disk.
// Throws MrtgConfigError.
MrtgConfig ReadMrtgConfig(const std::string& path);

} // namespace rodozez
