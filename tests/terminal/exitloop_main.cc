// exitloop REPORT COUNT PROGRAM: runs PROGRAM COUNT times on its terminal,
// one after the other as a shell would, and after each end writes to REPORT
// what the terminal sent that no one read: what the shell would find typed
// at its prompt.
//   pid N                          first, the loop's own pid
//   exit I status S unread N HEX   after the I-th run
//   done                           at the end
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  FILE* report = std::fopen(argv[1], "w");
  if (!report) return 2;
  const int count = std::atoi(argv[2]);
  std::fprintf(report, "pid %d\n", static_cast<int>(getpid()));
  std::fflush(report);
  for (int i = 1; i <= count; ++i) {
    const pid_t pid = fork();
    if (pid < 0) return 2;
    if (pid == 0) {
      char* args[] = {argv[3], nullptr};
      execv(argv[3], args);
      _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A report the terminal sends late comes within a moment of the end.
    usleep(300 * 1000);
    termios was{};
    tcgetattr(0, &was);
    termios now = was;
    now.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    now.c_cc[VMIN] = 0;
    now.c_cc[VTIME] = 0;
    tcsetattr(0, TCSANOW, &now);
    std::string unread;
    char buf[256];
    for (ssize_t n; (n = read(0, buf, sizeof buf)) > 0;)
      unread.append(buf, static_cast<std::size_t>(n));
    tcsetattr(0, TCSANOW, &was);
    std::string hex;
    for (unsigned char c : unread) {
      char two[3];
      std::snprintf(two, sizeof two, "%02x", c);
      hex += two;
    }
    std::fprintf(report, "exit %d status %d unread %zu %s\n", i,
                 WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), unread.size(),
                 hex.c_str());
    std::fflush(report);
  }
  std::fprintf(report, "done\n");
  std::fclose(report);
  return 0;
}
