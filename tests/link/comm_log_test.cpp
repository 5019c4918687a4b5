// The trace log's exact bytes, as the link writes them.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "common/result_code.h"
#include "link/comm_link.h"
#include "norvane/settings.h"
#include "tests/link/link_fixture.h"

namespace {

using namespace norvane;
using link::CommLink;
using linktest::Hex;
using linktest::MaskedHex;

// Compares the trace log byte for byte with what the traffic should leave in it, and checks that
// neither logging nor masking changes what the port and the receive buffer get. A test drives a
// CommLink over the fixture's far end and reads the file back with Log(). The expected text is put
// together from the record headings, Hex for bytes shown and MaskedHex for bytes of a code. The
// last tests take the file away or limit its size, and the link must work on without it.
const std::string kAccessCode(settings::kAccessCode, settings::kAccessCodeLength);
const std::string kShipmentCode(settings::kShipmentCode, settings::kShipmentCodeLength);

// The headings are expected with a single CR before the LF, unlike the hex lines.
constexpr char kOpen[] = "----- OPEN -----\r\n";
constexpr char kClose[] = "----- CLOSE -----\r\n";
constexpr char kSend[] = "----- SND -----\r\n";
constexpr char kReceive[] = "----- RCV -----\r\n";
// A hex line ends in CR LF, which the text stream stores as CR CR LF.
constexpr char kHexEnd[] = "\r\r\n";

class TraceLog : public linktest::LinkTest {};

TEST_F(TraceLog, ASendOf60BytesShowsTheFirst50) {
  std::string bytes;
  // Spreads the values over the whole byte range: i = 0 gives 0a, i = 2 gives 2c, and from i = 15
  // on they wrap.
  for (int i = 0; i < 60; ++i) bytes += static_cast<char>(i * 17 + 10);
  // As a signed char this is -1, which must still come out as the two digits ff and not as a
  // widened number.
  bytes[1] = static_cast<char>(0xff);
  CommLink link;
  ASSERT_EQ(link.Open(5, 9600), common::RESULT_OK);
  EXPECT_EQ(link.Send(reinterpret_cast<const std::uint8_t*>(bytes.data()), 60), 60u);
  link.Close();
  const std::string line = Hex(bytes.substr(0, 50));
  ASSERT_EQ(line.size(), 100u);
  EXPECT_EQ(line.substr(0, 6), "0aff2c");
  // The last ten bytes leave no trace in the log, not even a mark that the line was cut.
  EXPECT_EQ(Log(), kOpen + std::string(kSend) + line + kHexEnd + kClose);
  EXPECT_EQ(far_.written, linktest::ToBytes(bytes)) << "the port gets every byte";
}

TEST_F(TraceLog, TheAccessCommandShowsNoCode) {
  const std::string command = "AT" + kAccessCode + "\r\n";
  CommLink link;
  ASSERT_EQ(link.Open(5, 9600), common::RESULT_OK);
  link.Send(reinterpret_cast<const std::uint8_t*>(command.data()),
            static_cast<std::uint32_t>(command.size()));
  link.Close();
  // Only the 14 bytes of the code are masked; AT before it and CR LF after it stay readable.
  EXPECT_EQ(Log(), kOpen + std::string(kSend) + "4154" + MaskedHex(14) + "0d0a" + kHexEnd + kClose);
  EXPECT_EQ(far_.written, linktest::ToBytes(command)) << "masking touches only the log's copy";
}

TEST_F(TraceLog, CodesSplitAcrossReceivedChunksAreMasked) {
  CommLink link;
  ASSERT_EQ(link.Open(5, 9600), common::RESULT_OK);
  // An echo that arrives in three chunks: the access code cut in half, then
  // the shipment code cut after its first digit.
  far_.Send("AT" + kAccessCode.substr(0, 7));
  // Lets the read thread take this chunk before the next is sent; otherwise two could arrive as
  // one and the split would not be tried.
  clock_->WaitQuiescent();
  far_.Send(kAccessCode.substr(7) + "\r\n" + kShipmentCode.substr(0, 1));
  clock_->WaitQuiescent();
  far_.Send(kShipmentCode.substr(1) + ">");
  clock_->WaitQuiescent();
  link.Close();
  // Masking carries on from chunk to chunk. The shipment code's first digit, logged before the
  // rest has come, stands in plain hex, and the three that complete the code are masked.
  EXPECT_EQ(Log(), kOpen + std::string(kReceive) + "4154" + MaskedHex(7) + kHexEnd + kReceive +
                       MaskedHex(7) + "0d0a" + Hex(kShipmentCode.substr(0, 1)) + kHexEnd +
                       kReceive + MaskedHex(3) + "3e" + kHexEnd + kClose);
  std::uint8_t got[64];
  // The buffer outlives Close, so the bytes can still be fetched here.
  const std::uint32_t n = link.Receive(got, sizeof got);
  EXPECT_EQ(std::string(got, got + n), "AT" + kAccessCode + "\r\n" + kShipmentCode + ">")
      << "the buffer gets the bytes";
}

TEST_F(TraceLog, OpeningPort0IsRefused) {
  CommLink link;
  EXPECT_EQ(link.Open(0, 9600), common::RESULT_PORT_OPEN_FAILED);
  EXPECT_EQ(link.Close(), common::RESULT_OK);
  // A refused port 0 leaves an error record followed by the usual open record, and closing a link
  // that never opened adds nothing.
  EXPECT_EQ(Log(), "----- OPEN ERR -----\r\n" + std::string(kOpen)) << "no close record";
  EXPECT_TRUE(far_.events.empty()) << "no open was tried";
}

TEST_F(TraceLog, AFailedOpenShowsTheOpenRecordAlone) {
  CommLink link;
  // No device is registered for port 7. The result code is that of port 0, but here the open is
  // tried and no error record is written.
  EXPECT_EQ(link.Open(7, 9600), common::RESULT_PORT_OPEN_FAILED);
  EXPECT_EQ(Log(), kOpen);
  EXPECT_EQ(link.Open(5, 9600), common::RESULT_OK) << "the link can open another time";
  link.Close();
  EXPECT_EQ(Log(), kOpen + std::string(kOpen) + kClose);
}

TEST_F(TraceLog, AnEmptyChunkGivesAnEmptyHexLine) {
  CommLink link;
  ASSERT_EQ(link.Open(5, 9600), common::RESULT_OK);
  far_.channel->Hangup();  // the read thread's read fails and hands on 0 bytes
  clock_->WaitQuiescent();
  link.Close();
  // A chunk of 0 bytes is still a record: the heading and a bare line end.
  EXPECT_EQ(Log(), kOpen + std::string(kReceive) + kHexEnd + kClose);
}

TEST_F(TraceLog, OffWritesNoFile) {
  link::traceLogEnabled.store(false);
  CommLink link;
  // With the log on, this refused open would write records of its own, so it is tried as well.
  link.Open(0, 9600);
  ASSERT_EQ(link.Open(5, 9600), common::RESULT_OK);
  far_.answer = linktest::ToBytes("OK");
  const std::uint8_t at[] = {'A', 'T'};
  link.Send(at, 2);
  link.Close();
  EXPECT_EQ(Log(), "<no file>");
}

TEST_F(TraceLog, ALogThatCannotBeCreatedLeavesTheLinkWorkingAndIsNotRetried) {
  prefix_.Make();
  // A file now takes the place of the drive's directory, so no path below it can be created.
  rmdir((prefix_.root() + "/drive_c").c_str());
  ASSERT_TRUE(linktest::WriteWholeFile(prefix_.root() + "/drive_c", "a file, not the drive"));
  far_.answer = linktest::ToBytes("OK");
  CommLink link;
  ASSERT_EQ(link.Open(5, 9600), common::RESULT_OK);
  const std::uint8_t at[] = {'A', 'T'};
  EXPECT_EQ(link.Send(at, 2), 2u);
  // The drive can be written now; the log does not try again.
  unlink((prefix_.root() + "/drive_c").c_str());
  mkdir((prefix_.root() + "/drive_c").c_str(), 0700);
  EXPECT_EQ(link.Send(at, 2), 2u);
  std::uint8_t got[8];
  // Both sends were answered with two bytes, the one before the drive came back and the one after.
  EXPECT_EQ(link.Receive(got, sizeof got), 4u);
  link.Close();
  EXPECT_EQ(Log(), "<no file>");
}

TEST_F(TraceLog, ALogThatCannotBeWrittenLeavesTheLinkWorking) {
  CommLink link;
  ASSERT_EQ(link.Open(5, 9600), common::RESULT_OK);
  const std::string block(1000, 'x');
  {
    linktest::FileSizeLimit limit(100);
    link.Send(reinterpret_cast<const std::uint8_t*>(block.data()), 1000);
    link.Send(reinterpret_cast<const std::uint8_t*>(block.data()), 1000);
  }
  // Taken once the limit is lifted: the third send could be written now, and the log must stay as
  // it is.
  const std::string before = Log();
  link.Send(reinterpret_cast<const std::uint8_t*>(block.data()), 1000);
  link.Close();
  EXPECT_EQ(Log(), before) << "nothing more once a write failed";
  EXPECT_EQ(far_.written.size(), 3000u);
}

}  // namespace
