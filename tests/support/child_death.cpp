#include "support/child_death.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>

namespace test_support {

ChildEnd RunInChild(const std::function<void()>& body) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) std::abort();
    std::fflush(nullptr);  // nothing buffered may be written twice
    const pid_t child = fork();
    if (child < 0) std::abort();
    if (child == 0) {
        close(pipeEnds[0]);
        dup2(pipeEnds[1], STDERR_FILENO);
        close(pipeEnds[1]);
        // QtTest's crash handler would print a backtrace and may not die by SIGABRT.
        std::signal(SIGABRT, SIG_DFL);
        body();
        std::fflush(stderr);
        _exit(0);
    }
    close(pipeEnds[1]);
    ChildEnd end;
    char buffer[512];
    for (;;) {
        const ssize_t n = read(pipeEnds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        end.stderrText.append(buffer, static_cast<std::size_t>(n));
    }
    close(pipeEnds[0]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFSIGNALED(status)) {
        end.aborted = WTERMSIG(status) == SIGABRT;
        end.how = end.aborted ? "SIGABRT" : "signal " + std::to_string(WTERMSIG(status));
    } else {
        end.how = "exit status " + std::to_string(WEXITSTATUS(status));
    }
    return end;
}

}  // namespace test_support
