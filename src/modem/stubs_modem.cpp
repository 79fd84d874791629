// STUB: placeholders until the modem operations land. Each helper replaces
// the part it builds and deletes it from here.
#include "front/cmdline.h"
#include "modem/actions.h"
#include "modem/at.h"

bool clsAT::ReadSMS(bool) { return false; }
bool ActionRead(clsAT&, clsCmdLine&, bool) { return false; }

