#pragma once
// A test that runs the built rodozez-sum on small logs of its own, in a scratch folder, with a
// fixed locale and set environment variables.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "program_run.h"

namespace rodozez::test {

struct ProgramResult {
    int status = -1;
    std::string out;
    std::string err;
};

// An MRTG log: the first line, then an entry every `step` seconds from `newest` back to
// `oldest`, newest first, each with the rates `in` and `out` (and the same as its maxima).
inline std::string MrtgLog(std::int64_t newest, std::int64_t oldest, std::int64_t step,
                           std::int64_t in, std::int64_t out) {
    std::string log = std::to_string(newest) + " 1000 2000\n";
    for (std::int64_t t = newest; t >= oldest; t -= step)
        log += std::to_string(t) + " " + std::to_string(in) + " " + std::to_string(out) + " " +
               std::to_string(in) + " " + std::to_string(out) + "\n";
    return log;
}

class ProgramTest : public testing::Test {
protected:
    std::string WriteFile(const std::string& name, const std::string& bytes) {
        return m_folder.Write(name, bytes).string();
    }

    // Runs the program with `args` in the C locale, with `settings` ("NAME=VALUE") added to its
    // environment.
    ProgramResult Run(std::vector<std::string> args, std::vector<std::string> settings = {}) {
        const fs::path outPath = m_folder.Path() / "stdout";
        const fs::path errPath = m_folder.Path() / "stderr";
        args.insert(args.begin(), RODOZEZ_SUM);
        settings.push_back("LC_ALL=C");
        ProgramResult result;
        result.status = RunProgram(args, EnvironmentWith(settings), outPath, errPath);
        result.out = ReadFile(outPath);
        result.err = ReadFile(errPath);
        return result;
    }

    ScratchFolder m_folder;
};

} // namespace rodozez::test
