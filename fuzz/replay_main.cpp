// Runs a fuzz target over files and folders of inputs, without libFuzzer:
// the corpus becomes a regression test in every build.  A path starting with
// "?" names an input kept outside the project: it is skipped, with a line,
// when it is not there.
#include <dirent.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

int replayFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "cannot read %s\n", path.c_str());
    return 1;
  }
  const std::vector<char> bytes((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
  LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  int inputs = 0, errors = 0;
  for (int i = 1; i < argc; ++i) {
    std::string path = argv[i];
    const bool optional = !path.empty() && path[0] == '?';
    if (optional) path.erase(0, 1);
    struct stat info;
    if (stat(path.c_str(), &info) != 0 && optional) {
      std::printf("skipped (not present): %s\n", path.c_str());
      continue;
    }
    if (stat(path.c_str(), &info) != 0) {
      std::fprintf(stderr, "no such file or folder: %s\n", path.c_str());
      ++errors;
      continue;
    }
    if (!S_ISDIR(info.st_mode)) {
      errors += replayFile(path);
      ++inputs;
      continue;
    }
    DIR* dir = opendir(path.c_str());
    while (dir != nullptr) {
      const dirent* entry = readdir(dir);
      if (entry == nullptr) break;
      const std::string name = entry->d_name;
      if (name == "." || name == "..") continue;
      errors += replayFile(path + "/" + name);
      ++inputs;
    }
    if (dir != nullptr) closedir(dir);
  }
  std::printf("replayed %d inputs, %d unreadable\n", inputs, errors);
  return errors == 0 && inputs > 0 ? 0 : 1;
}
