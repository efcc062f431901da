// rodozez-sum on a terminal: someone is watching, so each report line must show as soon as the run
// has made it, not when the run ends. The log is a FIFO that the test holds open, so the run
// cannot end until the test has seen the first entry line.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "program_run.h"

namespace {

// A descriptor closed when it goes out of scope.
class Fd {
public:
    explicit Fd(int fd = -1) : m_fd(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() { Close(); }
    int Get() const { return m_fd; }
    void Close() {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd;
};

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// Reads the terminal into `seen` until it holds `wanted` or the program's side is gone. The
// deadline only keeps a broken program from hanging the suite; it measures nothing.
bool ReadUntil(int master, std::string& seen, std::string_view wanted) {
    for (int waits = 0; waits < 200 && seen.find(wanted) == std::string::npos; ++waits) {
        pollfd ready{master, POLLIN, 0};
        if (::poll(&ready, 1, 100) <= 0)
            continue;
        char buffer[4096];
        const ssize_t got = ::read(master, buffer, sizeof buffer);
        if (got <= 0)
            break; // EIO once the program has closed the terminal
        seen.append(buffer, static_cast<std::size_t>(got));
    }
    return seen.find(wanted) != std::string::npos;
}

TEST(CliOnATerminal, ShowsEachLineAsTheRunGoes) {
    const rodozez::test::ScratchFolder folder;
    const std::string fifo = (folder.Path() / "eth0.log").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0) << std::strerror(errno);
    // Read and write, so that opening it waits for nobody and the run's reads wait for the test.
    Fd log(::open(fifo.c_str(), O_RDWR | O_CLOEXEC));
    ASSERT_GE(log.Get(), 0) << std::strerror(errno);
    ASSERT_TRUE(WriteAll(log.Get(), "989880000 1 1 0 0\r\n989879700 48211 120456 0 0\r\n"));

    int masterFd = -1;
    int terminalFd = -1;
    ASSERT_EQ(::openpty(&masterFd, &terminalFd, nullptr, nullptr, nullptr), 0)
        << std::strerror(errno);
    Fd master(masterFd);
    Fd terminal(terminalFd);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, terminal.Get(), 1);
    posix_spawn_file_actions_addclose(&actions, master.Get());
    posix_spawn_file_actions_addclose(&actions, terminal.Get());
    std::vector<std::string> env = rodozez::test::EnvironmentWith({"LC_ALL=C"});
    std::string program = RODOZEZ_SUM;
    std::string path = fifo;
    char* argv[] = {program.data(), path.data(), nullptr};
    pid_t pid = 0;
    const int spawned = ::posix_spawn(&pid, RODOZEZ_SUM, &actions, nullptr, argv,
                                      rodozez::test::Pointers(env).data());
    posix_spawn_file_actions_destroy(&actions);
    ASSERT_EQ(spawned, 0) << std::strerror(spawned);
    terminal.Close(); // the program holds the only other end now

    std::string seen;
    const bool shownEarly =
        ReadUntil(master.Get(), seen, "[ 989879700,     48211,    120456]->5/14/01 10:35:00 pm");
    log.Close(); // the end of the log: the run finishes
    ReadUntil(master.Get(), seen, "Done");
    int status = 0;
    ::waitpid(pid, &status, 0);

    EXPECT_TRUE(shownEarly) << "seen before the log ended:\n" << seen;
    EXPECT_NE(seen.find("Incoming  : 14463300 "), std::string::npos) << seen;
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

} // namespace
