// Starts platform_test_peer as a second process and talks to it line by line over its
// stdin and stdout. The peer inherits this process's environment, so it shares the
// test's private home, config and runtime folders.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

extern char** environ;

namespace dyvex::test {

class TestPeer {
public:
    // Only a guard against a hung peer; nothing waits for it to pass.
    static constexpr int kDeadlockGuardMs = 60000;

    explicit TestPeer(const std::vector<std::string>& args)
    {
        signal(SIGPIPE, SIG_IGN); // a peer that died must fail the test, not kill it
        int in[2], out[2];
        if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) {
            ADD_FAILURE() << "pipe2 failed";
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        std::vector<std::string> argv_strings;
        argv_strings.push_back(DYVEX_TEST_PEER);
        argv_strings.insert(argv_strings.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& s : argv_strings)
            argv.push_back(s.data());
        argv.push_back(nullptr);
        int rc = posix_spawn(&m_pid, DYVEX_TEST_PEER, &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(in[0]);
        close(out[1]);
        m_in = in[1];
        m_out = out[0];
        if (rc != 0) {
            m_pid = -1;
            ADD_FAILURE() << "posix_spawn failed: " << rc;
        }
    }

    TestPeer(const TestPeer&) = delete;
    TestPeer& operator=(const TestPeer&) = delete;

    ~TestPeer()
    {
        CloseInput();
        if (m_out >= 0)
            close(m_out);
        if (m_pid > 0) {
            // Closing stdin ends every command; a peer stuck anyway is killed.
            if (!WaitFor(kDeadlockGuardMs)) {
                kill(m_pid, SIGKILL);
                waitpid(m_pid, nullptr, 0);
            }
        }
    }

    void Send(const std::string& line)
    {
        std::string text = line + "\n";
        if (m_in < 0 || write(m_in, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
            ADD_FAILURE() << "cannot send to the peer: " << line;
    }

    // The next line from the peer, or "<eof>" / "<timeout>".
    std::string ReadLine()
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kDeadlockGuardMs);
        for (;;) {
            std::size_t newline = m_buffer.find('\n');
            if (newline != std::string::npos) {
                std::string line = m_buffer.substr(0, newline);
                m_buffer.erase(0, newline + 1);
                return line;
            }
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0 || m_out < 0)
                return "<timeout>";
            pollfd p = {m_out, POLLIN, 0};
            int ready = poll(&p, 1, static_cast<int>(left.count()));
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready <= 0)
                return "<timeout>";
            char chunk[256];
            ssize_t n = read(m_out, chunk, sizeof chunk);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return "<eof>";
            m_buffer.append(chunk, static_cast<std::size_t>(n));
        }
    }

    // Sends an instruction and returns its answer.
    std::string Ask(const std::string& line)
    {
        Send(line);
        return ReadLine();
    }

    void CloseInput()
    {
        if (m_in >= 0)
            close(m_in);
        m_in = -1;
    }

    // Ends the peer at once, the way a crash would.
    void Kill()
    {
        if (m_pid <= 0)
            return;
        kill(m_pid, SIGKILL);
        int status = 0;
        waitpid(m_pid, &status, 0);
        m_pid = -1;
    }

    // The exit code once the peer ends, or -1 when it was killed or hung.
    int ExitCode()
    {
        if (m_pid <= 0)
            return -1;
        int status = 0;
        if (!WaitFor(kDeadlockGuardMs, &status))
            return -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    bool WaitFor(int milliseconds, int* status = nullptr)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        int local = 0;
        for (;;) {
            pid_t done = waitpid(m_pid, status ? status : &local, WNOHANG);
            if (done != 0) {
                m_pid = -1;
                return done > 0;
            }
            if (std::chrono::steady_clock::now() >= deadline)
                return false;
            usleep(1000);
        }
    }

    pid_t m_pid = -1;
    int m_in = -1;
    int m_out = -1;
    std::string m_buffer;
};

} // namespace dyvex::test
