#pragma once
// A PostgreSQL server of the tests' own: initdb into a fresh folder under
// $TMPDIR (or /tmp), listening only on a Unix socket in that folder, on a
// port number that is free, trusting local connections. The server runs as
// an unprivileged user (initdb refuses root): "nobody" through runuser when
// the tests run as root, else the tests' own user. One server per test
// program: it starts at first use and stops when the program ends; each
// test takes a fresh database of its own.
//
//   void SetUp() override {
//     if (const std::string why = TempPostgres::MissingReason(); !why.empty()) GTEST_SKIP() << why;
//     ASSERT_TRUE(TempPostgres::Shared().Running()) << TempPostgres::Shared().Failure();
//     url_ = TempPostgres::Shared().NewDatabase();  // "host=... port=... user=... dbname=..."
//   }
#include <string>
#include <vector>

class TempPostgres {
 public:
  // Why the server can't be had on this machine ("" when the server
  // package is installed). The only reason to skip.
  static std::string MissingReason();
  // The program's server, started at the first call.
  static TempPostgres& Shared();

  ~TempPostgres();
  TempPostgres(const TempPostgres&) = delete;
  TempPostgres& operator=(const TempPostgres&) = delete;

  bool Running() const { return running_; }
  // Why it is not running, with the end of its logs.
  const std::string& Failure() const { return failure_; }

  // A new empty database; its connection string (no password: trust).
  std::string NewDatabase();
  // The connection string of a database by name.
  std::string Url(const std::string& database) const;

  // The database going away and coming back, on the same socket and port.
  bool Stop();
  bool Start();

  const std::string& folder() const { return folder_; }
  int port() const { return port_; }

 private:
  TempPostgres();
  bool Init();
  // Runs a server program (as the server's user where `as_server`), its
  // output appended to the folder's log; true when it exited 0.
  bool RunTool(const std::string& tool, const std::vector<std::string>& args, bool as_server);
  void Fail(const std::string& what);

  std::string bin_;     // the server package's bin folder
  std::string folder_;  // the temp folder: data/, the socket, logs
  int port_ = 0;
  bool running_ = false;
  int databases_ = 0;
  std::string failure_;
};
