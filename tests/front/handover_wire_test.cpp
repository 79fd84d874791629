// What a send and a listener say on the socket, and where the socket is.
#include "front/handover_wire.h"

#include <gtest/gtest.h>

#include "front/send_handover.h"
#include "platform/program_folder.h"

namespace {

// Bytes are fed one at a time until a whole message decodes, so the decoder must wait on partial
// input and stop at the end of the first message; a newline, quotes and the 0x01 byte in the text
// must survive the trip.
TEST(HandOverWireTest, RequestTravelsWholeAnyBytesIncluded) {
  const SendRequest sent{"91234567;99876543", "line\nend \"q\" 0 end\n\x01", 8, "COM/dev/ttyUSB0", true};
  std::string wire = EncodeSendRequest(sent) + EncodeAccepted();
  // Piece by piece, as a socket may bring it.
  std::string buffer;
  WireFields fields;
  size_t at = 0;
  while (DecodeFields(buffer, fields) == Decoded::kNotYet) buffer += wire[at++];
  SendRequest got;
  ASSERT_TRUE(DecodeSendRequest(fields, got));
  EXPECT_EQ(got.numbers, sent.numbers);
  EXPECT_EQ(got.text, sent.text);
  EXPECT_EQ(got.format, 8);
  EXPECT_TRUE(got.keep_log);
  // The device name is sent but decodes as empty.
  EXPECT_EQ(got.device_name, "") << "the listener sends on its own device";

  // The rest of the wire holds the accepted message; the buffer is empty afterwards, so
  // DecodeFields removes what it has taken.
  buffer += wire.substr(at);
  ASSERT_EQ(DecodeFields(buffer, fields), Decoded::kWhole) << "the next message follows";
  EXPECT_EQ(fields["kind"], "accepted");
  EXPECT_EQ(buffer, "");
}

TEST(HandOverWireTest, ConfusedPeersAreTurnedAway) {
  struct Case {
    std::string wire;
    Decoded decoded;
  };
  // A bad length or a missing newline after a value is malformed, as are 300 bytes with no line
  // end, which are refused rather than waited for; a value cut short is only not yet whole.
  const Case cases[] = {
      {"kind 4\nsend\nend\n", Decoded::kWhole},  // whole, but no send request
      {"kind 4\nsendXend\n", Decoded::kMalformed},
      {"kind x\nsend\nend\n", Decoded::kMalformed},
      {"kind 99999999999\n", Decoded::kMalformed},
      {"nolength\nend\n", Decoded::kMalformed},
      {std::string(300, 'a'), Decoded::kMalformed},
      {"kind 4\nse", Decoded::kNotYet},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.wire.substr(0, 20));
    std::string buffer = c.wire;
    WireFields fields;
    EXPECT_EQ(DecodeFields(buffer, fields), c.decoded);
    SendRequest request;
    // Only a whole message reaches DecodeSendRequest, and one without the send fields is refused.
    if (c.decoded == Decoded::kWhole) {
      EXPECT_FALSE(DecodeSendRequest(fields, request));
    }
  }
}

// Paths sit in run/ under the program folder, named after the device with "/" turned into "_"; a
// long name is cut to 72 characters plus ".sock", stays the same for the same device and still
// differs for names that differ only at their end.
TEST(HandOverWireTest, SocketIsNamedAfterTheDeviceAndAlwaysFitsAnAddress) {
  ScopedProgramFolder folder("/var/lib/quorvex");
  EXPECT_EQ(ListenerSocketPath("COM/dev/ttyUSB0"), "/var/lib/quorvex/run/COM_dev_ttyUSB0.sock");
  EXPECT_EQ(ListenerLockPath("COM3"), "/var/lib/quorvex/run/COM3.lock");

  const std::string by_id = "COM/dev/serial/by-id/usb-Silicon_Labs_CP2102_USB_to_UART_Bridge_Controller_0001-if00-port";
  const std::string a = ListenerSocketPath(by_id + "0");
  const std::string b = ListenerSocketPath(by_id + "1");
  const std::string name = a.substr(a.rfind('/') + 1);
  EXPECT_EQ(name.size(), 72u + 5);
  EXPECT_EQ(name.substr(0, 20), "COM_dev_serial_by-id");
  EXPECT_NE(a, b) << "two long names that differ only at the end stay apart";
  EXPECT_EQ(a, ListenerSocketPath(by_id + "0"));
}

}  // namespace
