// A server that a test starts on the loopback address in a Python process of its own
// and stops again: the script prints "PORT <n>" once it listens.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace apptest {

class LoopbackPeer {
public:
    // Runs python3 -u -c script args...; Port() is 0 when it did not start.
    LoopbackPeer(const std::string& script, const std::vector<std::string>& args);
    ~LoopbackPeer();
    LoopbackPeer(const LoopbackPeer&) = delete;
    LoopbackPeer& operator=(const LoopbackPeer&) = delete;

    int Port() const { return m_Port; }
    // Ends the server and returns everything it printed after the port line.
    std::string Stop();

private:
    pid_t m_Pid = -1;
    int m_Out = -1;
    int m_Port = 0;
    std::string m_Rest;
};

// Takes connections and never answers them.
extern const char* const kSilentServerScript;

// Python's http.server over the folder argv[1].
extern const char* const kFileServerScript;

// A real SMTP server (aiosmtpd); argv: "accept" or "reject" (550 for every
// recipient) and the file that receives the envelope and the message.
extern const char* const kSmtpServerScript;

// A loopback port nobody listens on (0 when none could be found): a connection to it
// is refused at once.
int RefusingPort();

// The Debian interpreter, which the packages of scripts/install-deps serve.
const char* Python();

} // namespace apptest
