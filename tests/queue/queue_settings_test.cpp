// Where the queue lives, and the Urls that are refused: a password must
// never sit in quorvex.ini or the environment, and is never printed.
#include "queue/queue_settings.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include "console/console.h"
#include "platform/program_folder.h"
#include "support/scripted_terminal.h"
#include "support/temp_dir.h"

namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

TEST(QueueUrlTest, PasswordsAndUnreadableUrlsAreRefusedWithoutRepeatingThem) {
  struct Case {
    const char* url;
    const char* refusal;  // nullptr: accepted
  };
  const Case cases[] = {
      {"host=/run/postgresql dbname=sms", nullptr},
      {"postgresql://gateway@db.example/sms?sslmode=verify-full", nullptr},
      {"postgres:///sms?host=/run/postgresql", nullptr},
      {"service=sms", nullptr},
      {"host=db dbname=sms password=s3cret", "holds a password (password)"},
      {"host=db password='two words'", "holds a password (password)"},
      {"postgresql://gateway:s3cret@db.example/sms", "holds a password (password)"},
      {"postgresql://db.example/sms?password=s3cret", "holds a password (password)"},
      {"host=db sslkey=/k sslpassword=s3cret", "holds a password (sslpassword)"},
      {"host=db password='s3cret", "neither a connection string nor a connection URI"},
      {"postgresql://db/sms?s3cret=1", "neither a connection string nor a connection URI"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    const std::string refusal = CheckQueueUrl(c.url);
    if (c.refusal == nullptr) {
      EXPECT_THAT(refusal, IsEmpty());
    } else {
      EXPECT_THAT(refusal, HasSubstr(c.refusal));
      EXPECT_THAT(refusal, Not(HasSubstr("s3cret")));
    }
  }
}

class QueueSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Console = &console_;
    ::unsetenv("QUORVEX_QUEUE");
  }
  void TearDown() override {
    Console = nullptr;
    ::unsetenv("QUORVEX_QUEUE");
  }
  void WriteIni(const std::string& url) { dir_.WriteFile("quorvex.ini", "[Queue]\nUrl=" + url + "\n"); }

  ScopedTempDir dir_;
  ScopedProgramFolder folder_{dir_.path()};
  ScriptedTerminal terminal_;
  clsConsole console_{terminal_};
};

TEST_F(QueueSettingsTest, EnvironmentWinsOverTheProfile) {
  EXPECT_FALSE(QueueSettings::Load().Configured());
  WriteIni("dbname=from_ini");
  EXPECT_EQ(QueueSettings::Load().Url(), "dbname=from_ini");
  ::setenv("QUORVEX_QUEUE", "dbname=from_env", 1);
  const QueueSettings settings = QueueSettings::Load();
  EXPECT_TRUE(settings.Usable());
  EXPECT_EQ(settings.Url(), "dbname=from_env");
  EXPECT_EQ(terminal_.TakeErrors(), "");
}

TEST_F(QueueSettingsTest, RefusedUrlGetsOneProblemLineNamingItsSource) {
  WriteIni("postgresql://gateway:s3cret@db/sms");
  QueueSettings settings = QueueSettings::Load();
  EXPECT_TRUE(settings.Configured());
  EXPECT_FALSE(settings.Usable());
  std::string errors = terminal_.TakeErrors();
  EXPECT_THAT(errors, HasSubstr("quorvex: queue Url in quorvex.ini [Queue] refused: it holds a password"));
  EXPECT_THAT(errors, Not(HasSubstr("s3cret")));
  EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1);

  // The environment's Url is checked the same way, and wins even then.
  ::setenv("QUORVEX_QUEUE", "host=db password=s3cret", 1);
  settings = QueueSettings::Load();
  EXPECT_FALSE(settings.Usable());
  errors = terminal_.TakeErrors();
  EXPECT_THAT(errors, HasSubstr("queue Url in QUORVEX_QUEUE refused"));
  EXPECT_THAT(errors, Not(HasSubstr("s3cret")));
}

TEST_F(QueueSettingsTest, UrlAtTheProfilesLengthLimitIsRefusedAsPossiblyCut) {
  WriteIni("dbname=sms application_name=" + std::string(300, 'x'));
  EXPECT_FALSE(QueueSettings::Load().Usable());
  EXPECT_THAT(terminal_.TakeErrors(), HasSubstr("may have been cut; set QUORVEX_QUEUE instead"));
}

}  // namespace
