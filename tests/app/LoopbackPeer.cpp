/*
 * Starts small Python servers as child processes and learns which loopback port each one took. The
 * constructor forks, points the child's standard output at a pipe and waits for a first line such
 * as "PORT 40123"; what follows that line is kept for Stop(). Stop() ends the child, drains the
 * pipe and reaps the process, and the destructor calls it too. A failed start shows as port 0, so
 * callers check Port() before connecting.
 */
#include "app/LoopbackPeer.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace apptest {

int RefusingPort()
{
    // Bound once to learn a free number, then closed again.
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return 0;
    // The zeroed address leaves the port 0, which makes bind() pick a free one; getsockname() then
    // tells which.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    const bool bound = bind(fd, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
                       getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0;
    close(fd);
    return bound ? ntohs(address.sin_port) : 0;
}

// The accepted sockets go into a list because Python would close a socket once nothing refers to
// it, and the client would then see an end of connection instead of silence.
const char* const kSilentServerScript = R"(
import socket
s = socket.socket()
s.bind(('127.0.0.1', 0))
s.listen(8)
print('PORT', s.getsockname()[1])
held = []
while True:
    held.append(s.accept()[0])
)";

// A real SMTP server on loopback; argv: "accept" or "reject" (550 for every
// recipient) and the file that receives the message and its envelope.
const char* const kSmtpServerScript = R"(
import sys, socket, time
from aiosmtpd.controller import Controller
mode, out = sys.argv[1], sys.argv[2]
class Handler:
    async def handle_RCPT(self, server, session, envelope, address, options):
        if mode == 'reject':
            return '550 No such user here'
        envelope.rcpt_tos.append(address)
        return '250 OK'
    async def handle_DATA(self, server, session, envelope):
        with open(out, 'wb') as f:
            f.write(('FROM ' + envelope.mail_from + '\n').encode())
            f.write(('TO ' + ','.join(envelope.rcpt_tos) + '\n').encode())
            f.write(envelope.original_content)
        return '250 Message accepted'
probe = socket.socket()
probe.bind(('127.0.0.1', 0))
port = probe.getsockname()[1]
probe.close()
controller = Controller(Handler(), hostname='127.0.0.1', port=port)
controller.start()
print('PORT', port)
try:
    while True:
        time.sleep(1)
finally:
    controller.stop()
)";

const char* const kFileServerScript = R"(
import sys, functools, http.server
class Quiet(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args): pass
server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), functools.partial(Quiet, directory=sys.argv[1]))
print('PORT', server.server_address[1])
server.serve_forever()
)";

const char* Python()
{
    return access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
}

LoopbackPeer::LoopbackPeer(const std::string& script, const std::vector<std::string>& args)
{
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0)
        return;
    // "-u" turns off Python's output buffering; without it the port line could sit in the child
    // while the constructor waits.
    std::vector<std::string> argv = {Python(), "-u", "-c", script};
    argv.insert(argv.end(), args.begin(), args.end());
    m_Pid = fork();
    if (m_Pid == 0) {
        // The copy made by dup2 does not inherit close-on-exec, so descriptor 1 survives execvp
        // while the pipe's own descriptors close.
        dup2(pipeFds[1], 1);
        std::vector<char*> raw;
        for (auto& a : argv)
            raw.push_back(a.data());
        raw.push_back(nullptr);
        execvp(raw[0], raw.data());
        // Reached when execvp fails; _exit skips the exit handlers and stdio buffers copied from
        // the test process.
        _exit(127);
    }
    // The parent must drop its write end, or the reads here and in Stop() would never see the end
    // of the pipe.
    close(pipeFds[1]);
    m_Out = pipeFds[0];
    if (m_Pid < 0)
        return;
    // The first line names the port; a server that does not start within the bound
    // leaves the port 0 and the test fails on that, not by hanging.
    std::string line;
    // 200 waits of 100 ms bound a silent start to about 20 seconds.
    for (int waited = 0; waited < 200 && line.find('\n') == std::string::npos; ++waited) {
        pollfd p{m_Out, POLLIN, 0};
        if (poll(&p, 1, 100) <= 0)
            continue;
        char buffer[256];
        ssize_t n = read(m_Out, buffer, sizeof buffer);
        if (n <= 0)
            break;
        line.append(buffer, static_cast<size_t>(n));
    }
    size_t end = line.find('\n');
    // From "PORT 40123\nready" the port becomes 40123 and "ready" starts m_Rest.
    if (end != std::string::npos && line.compare(0, 5, "PORT ") == 0) {
        m_Port = std::atoi(line.c_str() + 5);
        m_Rest = line.substr(end + 1);
    }
}

std::string LoopbackPeer::Stop()
{
    // Resetting m_Pid and m_Out makes a second call, such as the destructor's, just return the
    // same text.
    if (m_Pid > 0) {
        kill(m_Pid, SIGTERM);
        char buffer[4096];
        ssize_t n;
        while ((n = read(m_Out, buffer, sizeof buffer)) > 0)
            m_Rest.append(buffer, static_cast<size_t>(n));
        int status = 0;
        waitpid(m_Pid, &status, 0);
        m_Pid = -1;
    }
    if (m_Out >= 0) {
        close(m_Out);
        m_Out = -1;
    }
    return m_Rest;
}

LoopbackPeer::~LoopbackPeer()
{
    Stop();
}

} // namespace apptest
