#include "support/temp_postgres.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <glob.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

constexpr const char* kServerUser = "nobody";  // when the tests run as root
constexpr const char* kSuperuser = "quorvex";  // the database role initdb makes

// The newest installed server's bin folder, or "".
std::string ServerBinFolder() {
  glob_t found{};
  std::vector<std::string> folders;
  if (::glob("/usr/lib/postgresql/*/bin/initdb", 0, nullptr, &found) == 0) {
    for (size_t i = 0; i < found.gl_pathc; ++i) folders.push_back(fs::path(found.gl_pathv[i]).parent_path());
  }
  ::globfree(&found);
  // Major versions compare as numbers: 9.6 < 15.
  std::sort(folders.begin(), folders.end(), [](const std::string& a, const std::string& b) {
    return std::atof(fs::path(a).parent_path().filename().c_str()) <
           std::atof(fs::path(b).parent_path().filename().c_str());
  });
  return folders.empty() ? "" : folders.back();
}

// A TCP port nobody listens on right now. The server listens only on its
// Unix socket, whose name carries the number; a free one keeps the name
// unlike any other server's.
int FreePort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  int port = 0;
  if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
    port = ntohs(address.sin_port);
  }
  if (fd >= 0) ::close(fd);
  return port;
}

// Whether a user of no group of ours can walk down to `folder`.
bool OthersCanReach(const fs::path& folder) {
  for (fs::path p = fs::absolute(folder); !p.empty(); p = p.parent_path()) {
    struct stat st {};
    if (::stat(p.c_str(), &st) != 0 || (st.st_mode & S_IXOTH) == 0) return false;
    if (p == p.root_path()) break;
  }
  return true;
}

std::string Tail(const std::string& path, size_t bytes = 3000) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  const std::string all = text.str();
  return all.size() > bytes ? all.substr(all.size() - bytes) : all;
}

}  // namespace

std::string TempPostgres::MissingReason() {
  if (!ServerBinFolder().empty()) return "";
  return "the PostgreSQL server package is not installed (no /usr/lib/postgresql/*/bin/initdb); "
         ".ci/run installs it (apt-get install postgresql)";
}

TempPostgres& TempPostgres::Shared() {
  static TempPostgres server;
  return server;
}

TempPostgres::TempPostgres() : bin_(ServerBinFolder()) {
  if (bin_.empty()) {
    failure_ = MissingReason();
    return;
  }
  const char* tmp = std::getenv("TMPDIR");
  std::string parent = tmp && *tmp ? tmp : "/tmp";
  // The server's user must reach its folder.
  if (::geteuid() == 0 && !OthersCanReach(parent)) parent = "/tmp";
  std::string pattern = parent + "/quorvex-pg-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) {
    Fail("mkdtemp " + pattern + ": " + std::strerror(errno));
    return;
  }
  folder_ = pattern;
  if (::geteuid() == 0) {
    const passwd* user = ::getpwnam(kServerUser);
    if (user == nullptr || ::chown(folder_.c_str(), user->pw_uid, user->pw_gid) != 0) {
      Fail(std::string("cannot hand the folder to user ") + kServerUser);
      return;
    }
  }
  port_ = FreePort();
  if (port_ == 0) {
    Fail("no free port");
    return;
  }
  if (Init()) Start();
}

TempPostgres::~TempPostgres() {
  if (running_) RunTool("pg_ctl", {"-D", folder_ + "/data", "-m", "immediate", "-w", "stop"}, true);
  if (!folder_.empty() && failure_.empty()) {
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  } else if (!folder_.empty()) {
    std::cerr << "[ kept     ] " << folder_ << "\n";
  }
}

void TempPostgres::Fail(const std::string& what) {
  running_ = false;
  failure_ = "test PostgreSQL server: " + what;
  if (!folder_.empty()) {
    failure_ += "\n--- tools ---\n" + Tail(folder_ + "/tools.log") + "\n--- server ---\n" +
                Tail(folder_ + "/server.log");
  }
}

bool TempPostgres::RunTool(const std::string& tool, const std::vector<std::string>& args, bool as_server) {
  std::vector<std::string> words;
  if (as_server && ::geteuid() == 0) words = {"runuser", "-u", kServerUser, "--"};
  words.push_back(bin_ + "/" + tool);
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  const std::string log = folder_ + "/tools.log";

  const pid_t pid = ::fork();
  if (pid < 0) return false;
  if (pid == 0) {  // only async-signal-safe calls from here on
    const int in = ::open("/dev/null", O_RDONLY);
    const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (in < 0 || out < 0) ::_exit(126);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(out, 2);
    ::syscall(SYS_close_range, 3U, ~0U, 0U);  // the server keeps none of ours open
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool TempPostgres::Init() {
  if (!RunTool("initdb",
               {"-D", folder_ + "/data", "-U", kSuperuser, "-A", "trust", "-E", "UTF8", "--no-locale",
                "--no-sync"},
               true)) {
    Fail("initdb failed");
    return false;
  }
  // Only the socket in our folder; durability is not what the tests need.
  std::ofstream conf(folder_ + "/data/postgresql.conf", std::ios::app);
  conf << "\nlisten_addresses = ''\n"
       << "port = " << port_ << "\n"
       << "unix_socket_directories = '" << folder_ << "'\n"
       << "fsync = off\nsynchronous_commit = off\nfull_page_writes = off\n"
       << "max_connections = 50\nshared_buffers = 16MB\n";
  if (!conf) {
    Fail("cannot write postgresql.conf");
    return false;
  }
  return true;
}

bool TempPostgres::Start() {
  if (running_) return true;
  if (!RunTool("pg_ctl", {"-D", folder_ + "/data", "-l", folder_ + "/server.log", "-w", "-t", "60", "start"},
               true)) {
    Fail("pg_ctl start failed");
    return false;
  }
  running_ = true;
  failure_.clear();
  return true;
}

bool TempPostgres::Stop() {
  if (!running_) return true;
  if (!RunTool("pg_ctl", {"-D", folder_ + "/data", "-m", "fast", "-w", "stop"}, true)) {
    Fail("pg_ctl stop failed");
    return false;
  }
  running_ = false;
  return true;
}

std::string TempPostgres::Url(const std::string& database) const {
  return "host=" + folder_ + " port=" + std::to_string(port_) + " user=" + kSuperuser + " dbname=" + database;
}

std::string TempPostgres::NewDatabase() {
  const std::string name = "test" + std::to_string(++databases_);
  if (!RunTool("createdb", {"-h", folder_, "-p", std::to_string(port_), "-U", kSuperuser, name}, false)) {
    Fail("createdb " + name + " failed");
    return "";
  }
  return Url(name);
}
