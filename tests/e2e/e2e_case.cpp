// One fault case of the shared cases folder: runs `presolve solve FILE
// OPTIONS --json` as a child process and checks the expected outcome listed
// in the case table.
//
//   e2e_case CLI CASES_DIR DATA_DIR NAME "LINE" [--known-failures FILE]
//
// LINE is the case's line of the table (FILE | OPTIONS | EXPECTED [| TEXTS]),
// NAME the test's name.  Exit codes: 0 pass, 1 fail, 77
// skipped (cases or data folder missing, or a listed known failure that
// still fails; ctest shows both as "Skipped").
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kSkip = 77;

std::string trim(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

struct Case {
  std::string file, expected, pattern;
  std::vector<std::string> options;
};

bool parseCase(const std::string& line, Case& c) {
  // FILE | OPTIONS | EXPECTED [| TEXTS]; the texts are the rest of the line,
  // alternatives separated by bars.
  std::vector<std::string> fields;
  size_t at = 0;
  while (fields.size() < 3) {
    const size_t bar = line.find('|', at);
    fields.push_back(
        trim(line.substr(at, bar == std::string::npos ? std::string::npos : bar - at)));
    if (bar == std::string::npos) {
      at = std::string::npos;
      break;
    }
    at = bar + 1;
  }
  if (fields.size() < 3) return false;
  if (at != std::string::npos) c.pattern = trim(line.substr(at));
  c.file = fields[0];
  c.expected = fields[2];
  std::istringstream words(fields[1]);
  for (std::string w; words >> w;) c.options.push_back(w);
  return !c.file.empty() && !c.expected.empty();
}

struct Run {
  std::string output;
  int exitCode = -1;
  int signal = 0;
};

// Runs the command with standard output and error into one pipe.
Run runCommand(const std::vector<std::string>& command) {
  Run run;
  int fds[2];
  if (pipe(fds) != 0) {
    run.output = "cannot create a pipe";
    return run;
  }
  const pid_t child = fork();
  if (child == 0) {
    dup2(fds[1], STDOUT_FILENO);
    dup2(fds[1], STDERR_FILENO);
    close(fds[0]);
    close(fds[1]);
    std::vector<char*> argv;
    for (const std::string& a : command) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    std::perror("execv");
    _exit(127);
  }
  close(fds[1]);
  char buffer[65536];
  for (;;) {
    const ssize_t got = read(fds[0], buffer, sizeof buffer);
    if (got > 0)
      run.output.append(buffer, static_cast<size_t>(got));
    else if (got < 0 && errno == EINTR)
      continue;
    else
      break;
  }
  close(fds[0]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFSIGNALED(status))
    run.signal = WTERMSIG(status);
  else if (WIFEXITED(status))
    run.exitCode = WEXITSTATUS(status);
  return run;
}

// Whether `text` contains one of the '|'-separated parts of `alternatives`.
bool containsOneOf(const std::string& text, const std::string& alternatives) {
  size_t at = 0;
  for (;;) {
    const size_t bar = alternatives.find('|', at);
    const std::string part =
        alternatives.substr(at, bar == std::string::npos ? std::string::npos : bar - at);
    if (!part.empty() && text.find(part) != std::string::npos) return true;
    if (bar == std::string::npos) return false;
    at = bar + 1;
  }
}

// What is wrong with the run, or "" when it meets the expectation.
std::string judge(const Case& c, const Run& run) {
  if (run.signal != 0) return "the command ended with signal " + std::to_string(run.signal);
  const auto has = [&run](const char* text) { return run.output.find(text) != std::string::npos; };
  if (c.expected == "verified") return has("\"verified\":true") ? "" : "not verified";
  if (c.expected == "optimal") return has("\"status\":\"optimal\"") ? "" : "status is not optimal";
  if (c.expected == "unbounded")
    return has("\"status\":\"unbounded\"") ? "" : "status is not unbounded";
  if (c.expected == "refused" || c.expected == "message") {
    if (c.expected == "refused" && run.exitCode == 0) return "accepted (exit code 0)";
    if (!containsOneOf(run.output, c.pattern)) return "no message with any of: " + c.pattern;
    return "";
  }
  if (c.expected == "completes") {
    if (run.exitCode != 0) return "exit code " + std::to_string(run.exitCode);
    if (has("\"presolve_status\":-2")) return "presolve ran out of space (status -2)";
    return "";
  }
  if (c.expected == "linear")
    return run.exitCode == 0 ? "" : "exit code " + std::to_string(run.exitCode);
  return "unknown expectation " + c.expected;
}

bool listed(const std::string& file, const std::string& name, std::string& reason) {
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    const size_t hash = line.find('#');
    std::istringstream words(line.substr(0, hash));
    std::string word;
    if (words >> word && word == name) {
      reason = hash == std::string::npos ? "" : trim(line.substr(hash + 1));
      return true;
    }
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 6) {
    std::fprintf(stderr,
                 "usage: e2e_case CLI CASES_DIR DATA_DIR NAME LINE [--known-failures FILE]\n");
    return 2;
  }
  const std::string cli = argv[1], casesDir = argv[2], dataDir = argv[3], name = argv[4];
  const std::string knownFailures =
      argc > 7 && std::strcmp(argv[6], "--known-failures") == 0 ? argv[7] : std::string();
  Case c;
  if (!parseCase(argv[5], c)) {
    std::fprintf(stderr, "not a case line: %s\n", argv[5]);
    return 2;
  }
  const bool inData = c.file.rfind("data/", 0) == 0;
  const std::string path = inData ? dataDir + "/" + c.file.substr(5) : casesDir + "/" + c.file;
  if (std::ifstream(path).fail()) {
    std::printf("SKIPPED: %s not found (set PRESOLVE_CASES_DIR / PRESOLVE_DATA_DIR)\n",
                path.c_str());
    return kSkip;
  }
  std::vector<std::string> command = {cli, "solve", path};
  command.insert(command.end(), c.options.begin(), c.options.end());
  command.push_back("--json");
  std::string shown;
  for (const std::string& a : command) shown += a + " ";
  std::printf("%s\n", shown.c_str());
  const Run run = runCommand(command);
  std::printf("%s\n", run.output.c_str());
  const std::string failure = judge(c, run);

  std::string reason;
  const bool known = !knownFailures.empty() && listed(knownFailures, name, reason);
  if (failure.empty()) {
    if (known)
      std::printf("PASS (listed as a known failure in %s: remove the entry)\n",
                  knownFailures.c_str());
    else
      std::printf("PASS\n");
    return 0;
  }
  if (known) {
    std::printf("KNOWN FAILURE %s: %s (listed: %s)\n", name.c_str(), failure.c_str(),
                reason.c_str());
    return kSkip;
  }
  std::printf("FAIL %s: expected %s, %s\n", name.c_str(), c.expected.c_str(), failure.c_str());
  return 1;
}
