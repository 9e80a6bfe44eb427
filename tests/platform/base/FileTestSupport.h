// A private folder tree for one test, removed afterwards, with small helpers to build
// entries in it and read them back through plain POSIX calls (so the code under test
// is never used to check itself).
#pragma once

#include <fcntl.h>
#include <ftw.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <dirent.h>
#include <gtest/gtest.h>

#include "platform/base/Paths.h"
#include "platform/base/String.h"

namespace dyvex::test {

// Limits the size of every file this process writes for one scope, the way a full disk
// would (writes past it fail with EFBIG); unlike permissions it binds root too.
class ScopedFileSizeLimit {
public:
    explicit ScopedFileSizeLimit(rlim_t bytes)
    {
        EXPECT_EQ(getrlimit(RLIMIT_FSIZE, &m_old), 0);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = m_old;
        small.rlim_cur = bytes;
        EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    }
    ~ScopedFileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
    ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;

private:
    struct rlimit m_old {};
    void (*m_oldHandler)(int) = nullptr;
};

class TempTree {
public:
    TempTree()
    {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/tree.XXXXXX";
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        char* made = mkdtemp(buffer.data());
        EXPECT_NE(made, nullptr);
        // The real path, so that it compares equal to what getcwd reports.
        char* real = made ? realpath(made, nullptr) : nullptr;
        m_root = real ? real : "";
        std::free(real);
    }
    ~TempTree()
    {
        if (m_root.empty())
            return;
        // Give every folder its owner's bits back first, so a folder a test made
        // read-only can still be emptied.
        nftw(m_root.c_str(), [](const char* p, const struct stat* st, int type, struct FTW*) {
            if (type == FTW_D || type == FTW_DNR)
                chmod(p, (st->st_mode & 07777) | S_IRWXU);
            return 0;
        }, 16, FTW_PHYS);
        nftw(m_root.c_str(), [](const char* p, const struct stat*, int type, struct FTW*) {
            if (type == FTW_DP || type == FTW_D || type == FTW_DNR)
                rmdir(p);
            else
                unlink(p);
            return 0;
        }, 16, FTW_DEPTH | FTW_PHYS);
    }
    TempTree(const TempTree&) = delete;
    TempTree& operator=(const TempTree&) = delete;

    const std::string& Root() const { return m_root; }
    std::string Path(const std::string& relative) const { return relative.empty() ? m_root : m_root + "/" + relative; }
    CString WPath(const std::string& relative) const { return dyvex::PathFromNative(Path(relative)); }

    void File(const std::string& relative, const std::string& content = "", mode_t mode = 0644) const
    {
        std::string p = Path(relative);
        int fd = open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(fd, 0) << p;
        ASSERT_EQ(write(fd, content.data(), content.size()), static_cast<ssize_t>(content.size()));
        close(fd);
        ASSERT_EQ(chmod(p.c_str(), mode), 0);
    }
    void Folder(const std::string& relative, mode_t mode = 0755) const
    {
        std::string p = Path(relative);
        ASSERT_EQ(mkdir(p.c_str(), 0700), 0) << p;
        ASSERT_EQ(chmod(p.c_str(), mode), 0);
    }
    void Link(const std::string& target, const std::string& relative) const
    {
        ASSERT_EQ(symlink(target.c_str(), Path(relative).c_str()), 0);
    }
    std::string Read(const std::string& relative) const
    {
        std::ifstream in(Path(relative), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    bool Exists(const std::string& relative) const
    {
        struct stat st;
        return lstat(Path(relative).c_str(), &st) == 0;
    }
    mode_t Mode(const std::string& relative) const
    {
        struct stat st {};
        lstat(Path(relative).c_str(), &st);
        return st.st_mode & 07777;
    }
    // The names in a folder (without the dots), sorted.
    std::vector<std::string> List(const std::string& relative = "") const
    {
        std::vector<std::string> names;
        DIR* d = opendir(Path(relative).c_str());
        if (!d)
            return names;
        while (struct dirent* e = readdir(d)) {
            std::string n = e->d_name;
            if (n != "." && n != "..")
                names.push_back(n);
        }
        closedir(d);
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    std::string m_root;
};

// Sets or unsets an environment variable for one scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : m_name(name)
    {
        const char* old = std::getenv(name);
        m_had = old != nullptr;
        if (old)
            m_old = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv()
    {
        if (m_had)
            setenv(m_name.c_str(), m_old.c_str(), 1);
        else
            unsetenv(m_name.c_str());
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string m_name;
    std::string m_old;
    bool m_had = false;
};

inline std::string Narrow(const CString& s)
{
    return dyvex::PathToNative(s);
}

} // namespace dyvex::test
