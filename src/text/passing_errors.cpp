#include "text/passing_errors.h"

namespace text {

namespace {

struct CodeRange {
  int first;
  int last;
};

// Causes of 24.011 (RP) and 27.005 that describe a state of the network or
// the modem, not of the message or the subscription: network out of order,
// temporary failure, congestion, resources unavailable, SIM busy, no network
// service, network time-out, unknown error; 512-514 are the manufacturer
// codes that modems give while they re-register.
constexpr CodeRange kPassingCms[] = {{38, 38},   {41, 42},   {47, 47},   {314, 314},
                                     {331, 332}, {500, 500}, {512, 514}};
// SIM busy, no network service, network time-out, unknown error.
constexpr CodeRange kPassingCme[] = {{14, 14}, {30, 31}, {100, 100}};

template <typename Table>
bool InTable(const Table& table, int code) {
  for (const CodeRange& r : table) {
    if (code >= r.first && code <= r.last) return true;
  }
  return false;
}

}  // namespace

bool IsPassingCmsError(int code) { return InTable(kPassingCms, code); }
bool IsPassingCmeError(int code) { return InTable(kPassingCme, code); }

}  // namespace text
