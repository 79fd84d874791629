#include "platform/event_loop.h"

#include <algorithm>
#include <chrono>

int64_t SteadyClock::NowMs() const {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

uint32_t EventLoop::SetTimer(int period_ms, Callback callback) {
  if (period_ms < 1) period_ms = 1;
  const uint32_t id = next_id_++;
  timers_.push_back({id, period_ms, clock_.NowMs() + period_ms, std::move(callback)});
  return id;
}

void EventLoop::KillTimer(uint32_t id) {
  std::erase_if(timers_, [id](const Timer& t) { return t.id == id; });
}

void EventLoop::SetReadySource(std::function<const Waitable*()> source, Callback on_ready) {
  source_ = std::move(source);
  on_ready_ = std::move(on_ready);
}

void EventLoop::ClearReadySource() {
  source_ = nullptr;
  on_ready_ = nullptr;
}

uint32_t EventLoop::AddWatch(std::function<const Waitable*()> source, Callback on_ready) {
  const uint32_t id = next_watch_id_++;
  watches_.push_back({id, std::move(source), std::move(on_ready)});
  return id;
}

void EventLoop::RemoveWatch(uint32_t id) {
  std::erase_if(watches_, [id](const Watch& w) { return w.id == id; });
}

bool EventLoop::WaitAndRunReady(int64_t wait_ms, bool without_waitables_too) {
  // The ready source first, then the watches, each by its identifier: a
  // callback may remove any of them.
  std::vector<const Waitable*> waitables;
  std::vector<uint32_t> ids;
  waitables.push_back(source_ ? source_() : nullptr);
  ids.push_back(0);
  bool any_waitable = waitables[0] != nullptr;
  for (const Watch& w : watches_) {
    waitables.push_back(w.source());
    ids.push_back(w.id);
    any_waitable = any_waitable || waitables.back() != nullptr;
  }
  if (!any_waitable && !without_waitables_too) return false;

  std::vector<bool> ready;
  if (!waiter_.WaitAny(waitables, static_cast<int>(std::max<int64_t>(wait_ms, 0)), ready)) return true;
  for (size_t i = 0; i < ids.size(); ++i) {
    if (!ready[i]) continue;
    Callback callback;
    if (ids[i] == 0) {
      callback = on_ready_;  // the callback may clear the source
    } else {
      auto it = std::find_if(watches_.begin(), watches_.end(), [&](const Watch& w) { return w.id == ids[i]; });
      if (it != watches_.end()) callback = it->on_ready;
    }
    if (callback) callback();
  }
  return true;
}

void EventLoop::WaitForEvents(int max_wait_ms) { WaitAndRunReady(max_wait_ms, true); }

void EventLoop::RunPending(int max_wait_ms) {
  int64_t now = clock_.NowMs();
  int64_t wait = max_wait_ms;
  for (const Timer& t : timers_) wait = std::min(wait, t.due_ms - now);
  if (!WaitAndRunReady(wait, !timers_.empty())) return;  // nothing at all to wait for

  // Run each due timer once. A timer keeps its phase: the next due time is a
  // whole number of periods after the last one, so n ticks take n periods
  // from the start however late each ran. Ticks missed while the thread was
  // busy are not made up.
  now = clock_.NowMs();
  std::vector<uint32_t> due;
  for (const Timer& t : timers_)
    if (t.due_ms <= now) due.push_back(t.id);
  for (uint32_t id : due) {
    auto it = std::find_if(timers_.begin(), timers_.end(),
                           [id](const Timer& t) { return t.id == id; });
    if (it == timers_.end()) continue;  // killed by an earlier callback
    it->due_ms += (now - it->due_ms) / it->period_ms * it->period_ms + it->period_ms;
    Callback callback = it->callback;  // the callback may kill its own timer
    callback();
  }
}
