/*
 * Points the global Console at the capture's own console, and restores the previous one
 * afterwards.
 */
#include "console/console_capture.h"

ConsoleCapture::ConsoleCapture() : previous_(Console) { Console = &console_; }

ConsoleCapture::~ConsoleCapture() { Console = previous_; }
