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

void EventLoop::RunPending(int max_wait_ms) {
  const Waitable* waitable = source_ ? source_() : nullptr;
  if (timers_.empty() && waitable == nullptr) return;

  int64_t now = clock_.NowMs();
  int64_t wait = max_wait_ms;
  for (const Timer& t : timers_) wait = std::min(wait, t.due_ms - now);
  if (wait < 0) wait = 0;

  const bool ready = waiter_.Wait(waitable, static_cast<int>(wait));
  if (ready && on_ready_) {
    Callback on_ready = on_ready_;  // the callback may clear the source
    on_ready();
  }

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
