/*
 * Holds the exact screen text of each menu and prompt as shared constants, so a test builds the
 * screen it expects by joining them in the order the user sees them, with any refusal messages in
 * between.
 */
#pragma once
// The menus' screen texts as the user sees them, written out once for all
// menu tests.
#include <string>

inline const std::string kMainMenu =
    "Main Menu\n"
    "(C)ontacts\n"
    "(D)efault settings\n"
    "(I)nitialise (except Infrared)\n"
    "(R)ead SMS\n"
    "(S)end SMS\n"
    "(Q)uit\n"
    "Enter your choice: ";
// Starts with a newline, so each retry of the port prompt shows on the screen as the refusal
// message, a blank line, then the prompt.
inline const std::string kPortPrompt = "\nEnter COM Port or (I)nfrared [ENTER for default]: ";
inline const std::string kBaudPrompt = "Enter baud rate (9600,19200,57600,115200): ";
inline const std::string kMobilePrompt = "Enter mobile (e.g. 91234567;99876543 or /home/me/mylist.txt): ";
// Ends with a newline, so the typed message goes on the line below the prompt.
inline const std::string kMessagePrompt =
    "Enter message (160 chars for normal SMS/ 70 chars for Unicode SMS): \n";
// Ends at the colon with no blank or newline; the file-name question that may follow begins with
// its own newline.
inline const std::string kContactsMenu =
    "(1) Import Contacts From SIM\n"
    "(2) Import Contacts From Phone Memory\n"
    "(3) Export Contacts To SIM\n"
    "(4) Export Contacts To Phone\n"
    "Enter your choice (1-4):";
inline const std::string kReadPrompt = "Read (A)ll SMS, any key for New SMS only. Your choice: ";

// The default-settings walk.
inline const std::string kCountryPrompt = "New default country code (only accept numeric values): ";
inline const std::string kDefaultPortPrompt = "New default port (1-255,(I)nfrared): ";
inline const std::string kColorPrompt = "New default color (B)lue, (G)reen, (R)ed, (W)hite. Your choice: ";
inline const std::string kConfirmPrompt = "Turn on confirmation of command [Y/N] : ";
