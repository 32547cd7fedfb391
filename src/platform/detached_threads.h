// Threads that nobody joins: work a closed document leaves behind finishes on its own. They are
// counted so that the process can let them end before its static objects go, which the libraries
// they run in still use.
#pragma once

#include <chrono>
#include <functional>

namespace qm {

// Runs `work` on a thread of its own that is not joined. False, running nothing, when no thread
// can be started.
bool startDetachedThread(std::function<void()> work);

// Waits until every thread started above has ended, at most `limit`; true when none is left.
bool waitForDetachedThreads(std::chrono::milliseconds limit);

// How a program that may have started such threads ends, once what it owns has gone: answers
// `status`, for main to return, when every one has ended within `limit`; otherwise flushes the
// output and ends the process at once with `status`, so that no static object is destroyed
// under a thread still running.
int endAfterDetachedThreads(int status, std::chrono::milliseconds limit);

}  // namespace qm
