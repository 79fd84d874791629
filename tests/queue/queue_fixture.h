#pragma once
// A test against the program's own PostgreSQL server: a fresh database per
// test, a scripted console for the layer's problem lines, and a connection
// of the test's own for looking at the tables with plain SQL.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "console/console.h"
#include "platform/clock.h"
#include "queue/queue_connection.h"
#include "support/scripted_terminal.h"
#include "support/temp_postgres.h"

class QueueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const std::string why = TempPostgres::MissingReason(); !why.empty()) GTEST_SKIP() << why;
    TempPostgres& server = TempPostgres::Shared();
    ASSERT_TRUE(server.Running()) << server.Failure();
    url_ = server.NewDatabase();
    ASSERT_FALSE(url_.empty()) << server.Failure();
    Console = &console_;
  }
  void TearDown() override { Console = nullptr; }

  // A new connection to this test's database, connected (schema ready).
  std::unique_ptr<QueueConnection> Connect(const Clock* clock = nullptr) {
    auto connection = std::make_unique<QueueConnection>(url_, clock ? *clock : clock_);
    EXPECT_TRUE(connection->Connect()) << connection->LastError() << terminal_.TakeErrors();
    return connection;
  }

  // The first column of each row of a statement the test runs itself.
  std::vector<std::string> Sql(const std::string& statement, const std::vector<SqlParam>& params = {}) {
    if (!look_) look_ = Connect();
    const QueryResult r = look_->Execute(statement, params);
    EXPECT_TRUE(r.Ok()) << statement << ": " << look_->LastError();
    std::vector<std::string> column;
    for (int row = 0; row < r.Rows(); ++row) column.push_back(r.Text(row, 0));
    return column;
  }
  std::string SqlValue(const std::string& statement, const std::vector<SqlParam>& params = {}) {
    const std::vector<std::string> column = Sql(statement, params);
    return column.empty() ? "(no row)" : column.front();
  }

  ScriptedTerminal terminal_;
  clsConsole console_{terminal_};
  SteadyClock clock_;
  std::string url_;
  std::unique_ptr<QueueConnection> look_;
};
