#pragma once
// The action bodies that RunCommand dispatches to. Each runs after the link
// was opened (except init) and returns true when it did what was asked,
// which decides the exit status.
#include <string>

class clsAT;
class clsCmdLine;

bool ActionInit(clsAT& at, clsCmdLine& options);
bool ActionAt(clsAT& at, clsCmdLine& options);
bool ActionSend(clsAT& at, clsCmdLine& options, bool keep_log);
bool ActionRead(clsAT& at, clsCmdLine& options, bool read_all);
bool ActionImportContacts(clsAT& at, const std::string& mem_type);
bool ActionExportContacts(clsAT& at, const std::string& mem_type, const std::string& file_name);
