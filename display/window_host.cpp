// The window host (SDL2).
#include "display/host.h"

std::unique_ptr<Host> MakeWindowHost(int, bool, std::string& problem) {
  problem = "no window host in this build";
  return nullptr;
}
