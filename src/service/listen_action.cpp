#include "service/listen_action.h"

#include "front/cmdline.h"
#include "front/run_command.h"
#include "service/listener.h"

int RunListen(const clsCmdLine& options, clsAT& at, EventLoop& loop) {
  return Listener(at, loop,
                  {options.DeviceName(), options.Reaction(), options.ReadSMSMem(), options.PollSeconds()})
      .Run();
}

void AddListenAction() { AddAction("listen", {RunListen, false}); }
