#include <iostream>
#include <string>
#include <vector>

#include "sandbox/SandboxProgram.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return sandbox::SandboxProgram::Run(args, std::cout, std::cerr);
}
