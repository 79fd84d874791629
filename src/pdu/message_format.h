#pragma once
// The choice between the GSM 7-bit alphabet and UCS2 for a text to send,
// and the length of text that one message holds in each.
#include <cstdint>
#include <string>
#include <string_view>

constexpr int32_t kFormatGsm7 = 0;
constexpr int32_t kFormatUcs2 = 8;

// True when every character of the text has a septet in the GSM 7-bit
// default alphabet or its extension table.
bool FitsGsm7(std::string_view text);

// kFormatUcs2 when IsUnicodeText(text) is true or the text does not fit the
// 7-bit alphabet; kFormatGsm7 otherwise.
int32_t ChooseMsgFormat(std::string_view text);

// Septets the text takes on the 7-bit path (an extension character takes 2).
size_t Gsm7Septets(std::string_view text);

// The longest start of the text that one message holds: 70 UTF-16 units
// for UCS2 (never splitting a surrogate pair), 160 septets for 7-bit (never
// splitting an escape pair).
std::string CutToOneMessage(std::string_view text, int32_t msg_format);

// True when the text fits one message unchanged.
bool FitsOneMessage(std::string_view text, int32_t msg_format);
