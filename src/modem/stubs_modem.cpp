// STUB: placeholders until the modem operations land. Each helper replaces
// the part it builds and deletes it from here.
#include "front/cmdline.h"
#include "modem/actions.h"
#include "modem/at.h"


bool clsAT::SendPDU() { return false; }
bool ActionSend(clsAT&, clsCmdLine&, bool) { return false; }

bool clsAT::ReadSMS(bool) { return false; }
bool ActionRead(clsAT&, clsCmdLine&, bool) { return false; }

void clsAT::ImportContact() {}
void clsAT::ExportContact(const std::string&) {}
bool ActionImportContacts(clsAT&, const std::string&) { return false; }
bool ActionExportContacts(clsAT&, const std::string&, const std::string&) { return false; }
