// The least a dynamically linked C++ program costs: the C++ runtime's own
// start-up and nothing of ours. It writes one line, so the versus probe can
// time it as it times the others, and waits to be ended. The string makes it
// use the shared C++ runtime even when unneeded libraries are dropped.
#include <unistd.h>

#include <string>

int main(int argc, char** argv) {
  std::string line(argc > 0 ? argv[0] : "floor");
  line.insert(0, "floor ");
  line.push_back('\n');
  if (write(1, line.data(), line.size()) < 0) return 1;
  for (;;) pause();  // SIGTERM's default action ends it
}
