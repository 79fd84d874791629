#pragma once
// The start of a listen on a freshly opened link: "AT", "ATE0" and
// "AT+CMGF=0" must answer OK (the modem is there, quiet and in PDU mode);
// then the modem is asked to name each stored message and report at once.
#include <string>

class clsAT;

struct ListenSetup {
  bool ready = false;          // the first three commands answered OK
  bool notifications = false;  // AT+CNMI answered OK as well
  // What went wrong, for a problem line: the command and how it ended
  // ("AT: no answer", "AT+CNMI=2,1,0,2,0: +CMS ERROR: 303 (operation not
  // supported)"); "" when everything answered OK.
  std::string problem;
};

ListenSetup PrepareToListen(clsAT& at);
