/*
 * Runs the listen action: an unusable queue configuration stops it at once with kExitActionFailed;
 * otherwise a Listener built from the options and the queue's Url runs until it returns its
 * status.
 */
#include "service/listen_action.h"

#include "front/cmdline.h"
#include "front/run_command.h"
#include "queue/queue_settings.h"
#include "service/listener.h"

int RunListen(const clsCmdLine& options, clsAT& at, EventLoop& loop) {
  const QueueSettings queue = QueueSettings::Load();  // a refused Url is said there
  if (queue.Configured() && !queue.Usable()) return kExitActionFailed;
  return Listener(at, loop,
                  {options.DeviceName(), options.Reaction(), options.ReadSMSMem(), options.PollSeconds(),
                   queue.Url()})
      .Run();
}

void AddListenAction() { AddAction("listen", {RunListen, false}); }
