#pragma once

#include <functional>
#include <string>

namespace test_support {

// How a body run in a forked child ended, with everything it wrote to stderr.
struct ChildEnd {
    bool aborted = false;  // killed by SIGABRT
    std::string how;       // "SIGABRT", "signal 11", "exit status 0", ...
    std::string stderrText;
};

// Runs body in a child process so that a deliberate abort() stops only the child.
// The child returns through _exit(0) if body returns, so no exit handler runs twice.
ChildEnd RunInChild(const std::function<void()>& body);

}  // namespace test_support
