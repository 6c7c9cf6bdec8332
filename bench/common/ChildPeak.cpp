/*
 * Runs this same program again as a child process and reads this process's own peak resident
 * memory from /proc. RunSelf sends the child's standard output back through a pipe and times it
 * from spawn to exit. It reports a start failure or a nonzero exit as an error text. OwnPeakKB
 * reads the VmHWM line through ProcNumber.
 */
#include "common/ChildPeak.h"

#include "common/Paired.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

TChildRun RunSelf(const std::vector<QByteArray>& args) {
    TChildRun result;
    int out[2];
    if (pipe(out) != 0) {
        result.Error = "cannot make a pipe";
        return result;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    char self[] = "/proc/self/exe";
    std::vector<char*> argv{self};
    for (const QByteArray& arg : args)
        argv.push_back(const_cast<char*>(arg.constData()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    int status = 0;
    result.Seconds = Seconds([&] {
        // When the spawn fails, pid goes back to 0, and the check below turns that into the start
        // error.
        if (posix_spawn(&pid, self, &actions, nullptr, argv.data(), environ) != 0) {
            pid = 0;
            return;
        }
        // The parent must close its copy of the write end before reading, or read would never see
        // end of file. The -1 tells the cleanup that it is already closed.
        close(out[1]);
        out[1] = -1;
        char buffer[256];
        for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;)
            result.Out.append(buffer, n);
        waitpid(pid, &status, 0);
    });
    posix_spawn_file_actions_destroy(&actions);
    if (out[1] != -1)
        close(out[1]);
    close(out[0]);
    if (pid == 0)
        result.Error = "cannot start the measuring process";
    else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        result.Error = "the measuring process failed (" + args.front() + ")";
    return result;
}

long long OwnPeakKB() {
    return ProcNumber("/proc/self/status", "VmHWM");
}
