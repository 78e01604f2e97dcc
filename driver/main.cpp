#include "driver/sequence.hpp"
#include "platform/lifecycle.hpp"

int main(int argc, char** argv) {
  StartPlatform(argc, argv);
  RunDemo();
}
