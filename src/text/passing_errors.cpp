#include "text/passing_errors.h"

#include <array>

namespace modem_errors {

namespace {

struct PassingRange {
  Family family;
  int first;
  int last;
  std::string_view cause;
};

// Causes of 24.011 (RP) and 27.005/27.007 that describe a state of the
// network or the modem, not of the message or the subscription. The
// manufacturer codes 512-514 are the ones modems use for "no network" and
// "network time-out" while they re-register.
constexpr std::array<PassingRange, 13> kPassing = {{
    {Family::kCms, 38, 38, "network out of order"},
    {Family::kCms, 41, 41, "temporary failure"},
    {Family::kCms, 42, 42, "congestion"},
    {Family::kCms, 47, 47, "resources unavailable"},
    {Family::kCms, 314, 314, "SIM busy"},
    {Family::kCms, 331, 331, "no network service"},
    {Family::kCms, 332, 332, "network time-out"},
    {Family::kCms, 500, 500, "unknown error"},
    {Family::kCms, 512, 514, "network busy or away (manufacturer code)"},
    {Family::kCme, 14, 14, "SIM busy"},
    {Family::kCme, 30, 30, "no network service"},
    {Family::kCme, 31, 31, "network time-out"},
    {Family::kCme, 100, 100, "unknown error"},
}};

}  // namespace

std::optional<std::string_view> PassingCause(Family family, int code) {
  for (const PassingRange& r : kPassing) {
    if (r.family == family && code >= r.first && code <= r.last) return r.cause;
  }
  return std::nullopt;
}

}  // namespace modem_errors
