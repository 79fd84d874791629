#pragma once
// Where a device name points on this system. The section "Ports" of the
// profile file maps names to device paths.
#include <string>

// "COM" and an absolute path opens that path; "COM" and a number n opens the
// path stored under that name in [Ports], else /dev/ttyS<n-1>. Anything else
// names no device (""), and so fails to open.
std::string SerialDevicePath(const std::string& device_name);

// The tty of the infrared link: key "IR" of [Ports], else /dev/ircomm0.
std::string InfraredDevicePath();
