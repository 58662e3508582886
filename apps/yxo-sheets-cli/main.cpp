// yxo-sheets-cli: the command-line program. For now it only reports its version.
#include <cstdio>
#include <cstring>

namespace {

void print_usage() {
  std::puts("usage: yxo-sheets-cli <command>\n\ncommands:\n  version   print the program version\n  help      show this text");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || std::strcmp(argv[1], "version") == 0 || std::strcmp(argv[1], "--version") == 0) {
    std::printf("yxo-sheets-cli %s\n", YXO_VERSION);
    return 0;
  }
  if (std::strcmp(argv[1], "help") == 0 || std::strcmp(argv[1], "--help") == 0) {
    print_usage();
    return 0;
  }
  std::fprintf(stderr, "error: unknown command `%s`\n", argv[1]);
  print_usage();
  return 1;
}
