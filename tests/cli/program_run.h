#pragma once
// Running the built rodozez-sum as a process, as cron or an administrator would: a scratch folder
// for its files, and a run with set environment variables and its output in files.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

extern char** environ;

namespace rodozez::test {

namespace fs = std::filesystem;

inline std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A folder of its own under the test's temporary folder, removed with everything in it.
class ScratchFolder {
public:
    ScratchFolder() {
        std::string pattern = (fs::path(testing::TempDir()) / "rodozez-cli-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            ADD_FAILURE() << "no scratch folder: " << std::strerror(errno);
        m_path = pattern;
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    ~ScratchFolder() {
        std::error_code ignored;
        fs::remove_all(m_path, ignored);
    }

    const fs::path& Path() const noexcept { return m_path; }

    // Writes `bytes` to the file `name` in the folder and returns its path.
    fs::path Write(const std::string& name, const std::string& bytes) const {
        const fs::path path = m_path / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

private:
    fs::path m_path;
};

// This process's environment with `settings` ("NAME=VALUE") in place of any variables of the same
// names.
inline std::vector<std::string> EnvironmentWith(const std::vector<std::string>& settings) {
    std::vector<std::string> env = settings;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string_view variable(*e);
        bool replaced = false;
        for (const std::string& setting : settings)
            replaced = replaced || variable.substr(0, variable.find('=') + 1) ==
                                       std::string_view(setting).substr(0, setting.find('=') + 1);
        if (!replaced)
            env.emplace_back(variable);
    }
    return env;
}

// A null-ended list of pointers into `texts`, as exec and spawn take them.
inline std::vector<char*> Pointers(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (auto& text : texts)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

// Runs `argv` (its first word the program's path) with `env`, standard output going to `outPath`
// and standard error to `errPath`, and waits for it. Returns its exit status, or -1 (failing the
// test) when it could not start or was ended by a signal.
inline int RunProgram(std::vector<std::string> argv, std::vector<std::string> env,
                      const fs::path& outPath, const fs::path& errPath) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    pid_t pid = 0;
    const int spawned = ::posix_spawn(&pid, argv.front().c_str(), &actions, nullptr,
                                      Pointers(argv).data(), Pointers(env).data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        ADD_FAILURE() << "cannot start " << argv.front() << ": " << std::strerror(spawned);
        return -1;
    }
    int waitStatus = 0;
    ::waitpid(pid, &waitStatus, 0);
    EXPECT_TRUE(WIFEXITED(waitStatus)) << "ended by a signal: " << waitStatus;
    return WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : -1;
}

} // namespace rodozez::test
