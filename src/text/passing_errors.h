#pragma once
// Which modem error codes pass of their own accord (congestion, a network
// that is briefly away) and so are worth another try of the same command,
// and which won't (an unknown number, barring, no SIM): those are never
// tried again, as a second try can only fail the same way or do harm. The
// words for each code are in text/modem_errors.h.
namespace text {

// True for a +CMS ERROR (27.005) code that passes.
bool IsPassingCmsError(int code);
// True for a +CME ERROR (27.007) code that passes.
bool IsPassingCmeError(int code);

}  // namespace text
