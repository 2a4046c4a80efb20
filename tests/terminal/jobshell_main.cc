// jobshell PROGRAM ARGS...: the job control of a shell, as small as the
// terminal tests need. It runs the program as a job of its own in the
// foreground and reports on the terminal what becomes of it:
//   JOBSHELL pid=N             the job has started
//   JOBSHELL stopped sig=S     the job stopped (by signal S); the shell has
//                              the terminal and reads a line: "f" brings the
//                              job back to the foreground, "b" lets it go on
//                              in the background (as fg and bg do)
//   JOBSHELL exited status=S   the job ended; the shell ends with its status
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace {

void Say(const char* text) {
  const std::size_t n = std::strlen(text);
  if (write(1, text, n) != static_cast<ssize_t>(n)) _exit(125);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  // A shell takes the terminal back from the background: SIGTTOU must not
  // stop it then.
  signal(SIGTTOU, SIG_IGN);
  const pid_t job = fork();
  if (job < 0) return 2;
  if (job == 0) {
    setpgid(0, 0);
    tcsetpgrp(0, getpid());  // also here: the job must not start in the background
    signal(SIGTTOU, SIG_DFL);
    execv(argv[1], argv + 1);
    _exit(127);
  }
  setpgid(job, job);
  tcsetpgrp(0, job);
  char line[64];
  std::snprintf(line, sizeof line, "JOBSHELL pid=%d\r\n", static_cast<int>(job));
  Say(line);
  for (;;) {
    int status = 0;
    if (waitpid(job, &status, WUNTRACED) != job) return 2;
    if (WIFEXITED(status) || WIFSIGNALED(status)) {
      const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      tcsetpgrp(0, getpgrp());
      std::snprintf(line, sizeof line, "JOBSHELL exited status=%d\r\n", code);
      Say(line);
      return code;
    }
    tcsetpgrp(0, getpgrp());
    std::snprintf(line, sizeof line, "JOBSHELL stopped sig=%d\r\n", WSTOPSIG(status));
    Say(line);
    char command[16] = {};
    if (read(0, command, sizeof command) <= 0) return 2;
    if (command[0] == 'f') tcsetpgrp(0, job);
    kill(-job, SIGCONT);
  }
}
