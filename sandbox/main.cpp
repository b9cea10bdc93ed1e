#include <csignal>
#include <iostream>
#include <string>
#include <vector>

#include "sandbox/SandboxProgram.h"

int main(int argc, char** argv) {
  // A write past the file size limit fails as on a full disk, and the file
  // is left as it was, rather than the program being killed half-way
  // through, its staging file left behind.
  std::signal(SIGXFSZ, SIG_IGN);
  std::vector<std::string> args(argv + 1, argv + argc);
  return sandbox::SandboxProgram::Run(args, std::cout, std::cerr);
}
