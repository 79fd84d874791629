// Local sockets, the stop signals and an event loop that waits on several
// waitables, on the real system.
#include "platform/unix_socket.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/event_loop.h"
#include "platform/stop_signals.h"
#include "support/temp_dir.h"

namespace {

using platform::UnixListener;
using platform::UnixStream;

// Uses lstat so a link at the path is judged itself, not its target; a missing path gives 0, which
// is how the tests below tell that the socket file is gone.
mode_t ModeOf(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 ? st.st_mode : 0;
}

TEST(UnixSocketTest, ListenerIsPrivateReplacesALeftSocketAndIsRemovedAtItsEnd) {
  ScopedTempDir dir;
  const std::string path = dir.Path("a.sock");
  int error = 0;
  std::unique_ptr<UnixListener> first = UnixListener::Bind(path, error);
  ASSERT_TRUE(first) << error;
  EXPECT_TRUE(S_ISSOCK(ModeOf(path)));
  // Only the permission bits are compared, so the socket file must be readable and writable by its
  // owner alone.
  EXPECT_EQ(ModeOf(path) & 0777, 0600u);

  // A second bind replaces the socket file; the first listener, ending,
  // leaves the new one alone.
  std::unique_ptr<UnixListener> second = UnixListener::Bind(path, error);
  ASSERT_TRUE(second) << error;
  // The first listener ends while the path holds the second one's socket, and the check below
  // shows that the file is left in place.
  first.reset();
  EXPECT_TRUE(S_ISSOCK(ModeOf(path)));
  std::unique_ptr<UnixStream> client = platform::ConnectUnix(path, error);
  ASSERT_TRUE(client) << error;
  second.reset();
  // Once the listener that made the current file ends, the file is removed, so connecting
  // afterwards fails with ENOENT.
  EXPECT_EQ(ModeOf(path), 0u);
  EXPECT_FALSE(platform::ConnectUnix(path, error));
  EXPECT_EQ(error, ENOENT);

  dir.WriteFile("plain", "not a socket");
  // Binding is refused with EEXIST when the path holds something other than a socket, and the
  // file's contents are left as they were.
  EXPECT_FALSE(UnixListener::Bind(dir.Path("plain"), error));
  EXPECT_EQ(error, EEXIST);
  EXPECT_EQ(dir.ReadFile("plain"), "not a socket");
}

TEST(UnixSocketTest, BytesGoBothWaysAndTheEndShows) {
  ScopedTempDir dir;
  // Longer than a socket address holds: reached through its folder.
  const std::string folder = dir.Path(std::string(100, 'f'));
  ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
  // The whole path comes to over 160 characters.
  const std::string path = folder + "/" + std::string(60, 'x') + ".sock";
  int error = 0;
  std::unique_ptr<UnixListener> listener = UnixListener::Bind(path, error);
  ASSERT_TRUE(listener) << error;
  std::unique_ptr<UnixStream> client = platform::ConnectUnix(path, error);
  ASSERT_TRUE(client) << error;
  std::unique_ptr<UnixStream> served = listener->Accept();
  ASSERT_TRUE(served);
  // With no connection waiting, Accept returns null at once instead of blocking.
  EXPECT_FALSE(listener->Accept()) << "one at a time";

  const std::string big(300000, 'q');  // more than the socket holds at once
  std::string got;
  ASSERT_TRUE(client->WriteAll("hello", 1000));
  ASSERT_TRUE(served->WaitReadable(1000));
  EXPECT_EQ(served->Read(got), UnixStream::Got::kData);
  EXPECT_EQ(got, "hello");
  // kNothing means nothing is buffered right now while the peer is still open, which is distinct
  // from kEnd.
  EXPECT_EQ(served->Read(got), UnixStream::Got::kNothing);
  EXPECT_FALSE(served->WriteAll(big, 50)) << "nobody reads: the wait is bounded";

  served.reset();
  std::string rest;
  // Drains whatever part of `big` reached the client before the served end closed; after that the
  // next Read reports kEnd.
  while (client->WaitReadable(1000) && client->Read(rest) == UnixStream::Got::kData) {
  }
  EXPECT_EQ(client->Read(rest), UnixStream::Got::kEnd);
}

TEST(UnixSocketTest, LockIsHeldByOneAtATime) {
  ScopedTempDir dir;
  int error = 0;
  auto first = platform::FileLock::TryLock(dir.Path("a.lock"), error);
  ASSERT_TRUE(first) << error;
  // A second try from the same process is refused as well, with EWOULDBLOCK.
  EXPECT_FALSE(platform::FileLock::TryLock(dir.Path("a.lock"), error));
  EXPECT_EQ(error, EWOULDBLOCK);
  first.reset();
  EXPECT_TRUE(platform::FileLock::TryLock(dir.Path("a.lock"), error));
}

TEST(StopSignalsTest, SignalBecomesAReadableHandleAndTheOldHandlingComesBack) {
  // Records SIGTERM's handling before Take, so that the end of the scope can be checked to restore
  // it.
  struct sigaction before {};
  ::sigaction(SIGTERM, nullptr, &before);
  {
    int error = 0;
    auto signals = platform::StopSignals::Take(error);
    ASSERT_TRUE(signals) << error;
    EXPECT_EQ(signals->Raised(), 0);
    PollWaiter waiter;
    // A zero timeout only looks; nothing has been raised yet, so the handle is not readable.
    EXPECT_FALSE(waiter.Wait(signals->Handle(), 0));
    ::raise(SIGTERM);
    EXPECT_TRUE(waiter.Wait(signals->Handle(), 1000));
    EXPECT_EQ(signals->Raised(), SIGTERM);
    ::raise(SIGINT);
    EXPECT_EQ(signals->Raised(), SIGTERM) << "the first one counts";
    signals->Drain();
    // After Drain the handle is no longer readable, so a loop waiting on it would not wake again
    // for signals already seen.
    EXPECT_FALSE(waiter.Wait(signals->Handle(), 0));
  }
  struct sigaction after {};
  ::sigaction(SIGTERM, nullptr, &after);
  EXPECT_EQ(after.sa_handler, before.sa_handler);
}

TEST(EventLoopWatchTest, EachReadyWaitableRunsItsOwnCallbackAtOnce) {
  int a[2], b[2];
  ASSERT_EQ(::pipe(a), 0);
  ASSERT_EQ(::pipe(b), 0);
  Waitable wa{a[0]}, wb{b[0]};
  SteadyClock clock;
  PollWaiter waiter;
  EventLoop loop(clock, waiter);
  std::vector<std::string> log;
  // The timer is far beyond the RunPending limits below, so it never fires in this test.
  loop.SetTimer(10000, [&] { log.push_back("timer"); });
  const uint32_t first = loop.AddWatch([&] { return &wa; }, [&] { log.push_back("a"); });
  loop.AddWatch([&] { return &wb; }, [&] { log.push_back("b"); });

  ASSERT_EQ(::write(b[1], "x", 1), 1);
  const int64_t start = clock.NowMs();
  loop.RunPending(5000);
  EXPECT_EQ(log, std::vector<std::string>{"b"});
  // RunPending returns once a callback has run, well before its 5000 ms limit.
  EXPECT_LT(clock.NowMs() - start, 1000);

  ASSERT_EQ(::write(a[1], "x", 1), 1);
  // Pipe a now holds a byte, but its watch is gone. B's callback never reads its byte, so b is
  // still readable and runs again.
  loop.RemoveWatch(first);
  log.clear();
  loop.RunPending(50);
  EXPECT_EQ(log, std::vector<std::string>{"b"}) << "a removed watch is not waited on";
  for (int fd : {a[0], a[1], b[0], b[1]}) ::close(fd);
}

}  // namespace
