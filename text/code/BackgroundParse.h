// The parse of a code-oriented compare: every buffer is parsed at once on a worker
// thread of its own, and the calling (user-interface) thread waits for all of them
// before anything reads the trees.
#pragma once

#include <functional>
#include <vector>

class CBaseTextBufferEx;

// Runs each task on a worker thread of its own and returns once all have ended; the
// calling (user-interface) thread answers the questions the workers ask meanwhile (a
// message box or prompt reaches it as a message). A task whose worker cannot be started
// runs on the calling thread after the others.
void RunTasksInBackground(const std::vector<std::function<void()>>& tasks);

// Below this many lines a buffer is parsed, and its root's lines hashed, on the calling
// thread: starting and ending a worker costs more than the work. A buffer of plain text
// (no language) is hashed on the thread that parses it, whatever its size.
constexpr int kLeastLinesForAParseWorker = 2048;

// Each worker reads only its own buffer's lines and writes only that buffer's tree
// and line fields. A message a failed parse shows is carried to the user-interface
// thread, which answers it while it waits. The parse options are read from the
// settings once, here, for all workers. A buffer whose worker cannot be started is
// parsed on the calling thread instead, and so are all of them when none has
// kLeastLinesForAParseWorker lines. Null buffers are skipped.
void ParseBuffersInBackground(const std::vector<CBaseTextBufferEx*>& buffers);
