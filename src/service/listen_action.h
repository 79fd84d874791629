#pragma once
// /action=listen, wired into the command runner by main().
class clsAT;
class clsCmdLine;
class EventLoop;

int RunListen(const clsCmdLine& options, clsAT& at, EventLoop& loop);
// Adds "listen" to the actions that RunCommand knows.
void AddListenAction();
