// Transfers and loader phases against the simulated handset, which checks
// every frame on its own and writes the images into its flash as a loader
// does: what it took is what the sender meant, gap skip and repeats included.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "link/comm_link.h"
#include "package/image_header.h"
#include "platform/clock/virtual_clock.h"
#include "protocol/ffs_write.h"
#include "protocol/handset_commands.h"
#include "protocol/pre_loader.h"
#include "protocol/test_command.h"
#include "protocol/xmodem_download.h"
#include "sim/in_process_handset.h"
#include "tests/protocol/support/recording_window.h"
#include "tests/support/temp_prefix.h"

namespace {

using namespace norvane;
using namespace norvane::protocol;
using namespace norvane::common;
using Bytes = std::vector<std::uint8_t>;

// Runs whole transfers on a virtual clock and then compares the handset's report and flash with
// the image that was sent. A test first calls StartLoader, which sets up the handset, reboots it
// into its loader over the modem port and opens the data port; Send and the later phases need that
// open link. Faults go into the options beforehand, and the window records the progress. Images
// carry a patterned body under a header with the ID text, tag and address, so they must be large
// enough to hold that header.
Bytes MakeImage(const char* tag, std::uint32_t address, std::size_t size) {
  Bytes bytes(size);
  // 29 * 1024 is a multiple of 256, so without i / 1024 every 1024-byte block would be the same
  // and a swapped or repeated block would go unseen.
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 29 + i / 1024);
  std::memcpy(bytes.data(), package::IMAGE_ID_TEXT, package::kImageIdLength);
  std::memcpy(bytes.data() + package::kImageTagOffset, tag, 4);
  // The address is stored low byte first: 0x200000 becomes 00 00 20 00.
  for (int i = 0; i < 4; ++i) {
    bytes[package::kImageAddressOffset + i] = static_cast<std::uint8_t>(address >> (8 * i));
  }
  return bytes;
}

class SimTransferTest : public ::testing::Test {
 protected:
  // The handset switched into its loader through its command line, and the
  // data port open.
  void StartLoader(sim::HandsetOptions options) {
    options_ = options;
    // The handset runs on the same virtual clock that the test moves on, so its delays cost no
    // real time.
    handset_ = std::make_unique<sim::InProcessHandset>(options, *clock_, sim::PlatformDeviceTable(),
                                                       prefix_.root());
    {
      link::CommLink modem;
      ASSERT_EQ(modem.Open(options.modemPort, 9600), RESULT_OK);
      TestCommand command(window_.hwnd(), modem);
      // The access command comes first and waits for no answer; the reboot command after it waits
      // for the prompt.
      ASSERT_EQ(command.Execute(AccessCommand(), nullptr, nullptr), RESULT_OK);
      std::string answer;
      const std::string prompt = kPromptAnswer;
      ASSERT_EQ(command.Execute(kRebootLoaderCommand, &answer, &prompt), RESULT_OK);
      // Moves the clock past the reboot delay and the restart, with 100 ms to spare, before the
      // test asks whether the loader is running.
      clock_->Advance(options.timing.rebootDelayMs + options.timing.restartMs + 100);
      modem.Close();
    }
    ASSERT_TRUE(handset_->inLoader());
    data_ = std::make_unique<link::CommLink>();
    ASSERT_EQ(data_->Open(options.dataPort, 9600), RESULT_OK);
    // Progress checks in the tests compare the whole recorded list, so it has to start empty.
    window_.Clear();
  }

  void TearDown() override {
    // The link is closed while the handset still exists. It is null when StartLoader stopped
    // early.
    if (data_) data_->Close();
    data_.reset();
    handset_.reset();
  }

  ResultCode Send(const Bytes& image, bool noGapSkip, std::uint32_t addressBase) {
    XModemDownLoad transfer(window_.hwnd(), *data_);
    return transfer.Download(image.data(), static_cast<std::uint32_t>(image.size()), true,
                             noGapSkip, addressBase);
  }

  // The flash holds image bytes [from, to) at `address`.
  void ExpectFlash(const Bytes& image, std::size_t from, std::size_t to, std::uint32_t address) {
    // Comparing inside EXPECT_TRUE makes a failure report the offset and address instead of the
    // bytes.
    EXPECT_TRUE(handset_->ReadFlash(address, to - from) ==
                Bytes(image.begin() + from, image.begin() + to))
        << "image bytes from " << from << " at 0x" << std::hex << address;
  }

  norvane::testsupport::TempPrefix prefix_;
  // The clock must be declared before scopedClock_, which is initialised from it.
  std::shared_ptr<platform::VirtualClock> clock_ = std::make_shared<platform::VirtualClock>();
  platform::ScopedClock scopedClock_{clock_};
  norvane::testing::RecordingWindow window_;
  sim::HandsetOptions options_;
  std::unique_ptr<sim::InProcessHandset> handset_;
  std::unique_ptr<link::CommLink> data_;
};

TEST_F(SimTransferTest, HeaderAndThreeBlocksThenPreloaderAndFFS) {
  StartLoader(sim::HandsetOptions{});
  const Bytes image = MakeImage("ARM1", 0x200000, 128 + 3 * 1024);
  EXPECT_EQ(Send(image, false, 0x200000), RESULT_OK);
  // There is one value per data block and none for the header: after the first data block 128 +
  // 1024 of 3200 bytes are out, which is 36 percent.
  EXPECT_EQ(window_.progress(), (std::vector<std::uint32_t>{36, 68, 100}));
  const auto report = handset_->report();
  ASSERT_EQ(report.images.size(), 1u);
  EXPECT_TRUE(report.images[0].complete);
  EXPECT_EQ(report.images[0].blocks, 4u);
  EXPECT_EQ(report.images[0].bytes, image);
  // The 128 header bytes are not written to flash, so image byte 128 lands on the base address.
  ExpectFlash(image, 128, image.size(), 0x200000);

  // The handset counts each phase up from 0: the preloader passes on what
  // lies below 100, the FFS phase everything up to 100.
  window_.Clear();
  PreLoader preLoader(window_.hwnd(), *data_);
  EXPECT_EQ(preLoader.Execute(), RESULT_OK);
  std::vector<std::uint32_t> upTo99(100);
  std::iota(upTo99.begin(), upTo99.end(), 0u);
  EXPECT_EQ(window_.progress(), upTo99);
  window_.Clear();
  FFSWrite ffs(window_.hwnd(), *data_);
  EXPECT_EQ(ffs.Execute(), RESULT_OK);
  upTo99.push_back(100);
  EXPECT_EQ(window_.progress(), upTo99);
}

TEST_F(SimTransferTest, BlockNumbersWrapAsTheLoaderExpects) {
  StartLoader(sim::HandsetOptions{});
  // The block number is a single byte, so 601 blocks make it wrap twice.
  const Bytes image = MakeImage("DATA", 0x300000, 128 + 600 * 1024);
  EXPECT_EQ(Send(image, true, 0x300000), RESULT_OK);
  const auto report = handset_->report();
  EXPECT_EQ(report.images[0].blocks, 601u);
  EXPECT_EQ(report.badFrames, 0u);
  ExpectFlash(image, 128, image.size(), 0x300000);
}

// In a block reference the second figure counts blocks from 1, the header being block 1. An empty
// can means that no transfer is cancelled.
struct NakFaultCase {
  const char* name;
  std::vector<sim::NakFault> naks;
  sim::BlockRef can;
  ResultCode result;
  friend std::ostream& operator<<(std::ostream& os, const NakFaultCase& c) { return os << c.name; }
};

class SimNakTest : public SimTransferTest, public ::testing::WithParamInterface<NakFaultCase> {};

TEST_P(SimNakTest, RepeatsUntilTheLimit) {
  const NakFaultCase& c = GetParam();
  sim::HandsetOptions options;
  // The faults must be set before StartLoader, which builds the handset from these options.
  options.faults.naks = c.naks;
  options.faults.canAt = c.can;
  StartLoader(options);
  const Bytes image = MakeImage("DATA", 0x100000, 128 + 4 * 1024);
  EXPECT_EQ(Send(image, true, 0x100000), c.result);
  // A transfer that was broken off leaves only part of the image behind, so flash is compared on
  // success alone.
  if (c.result == RESULT_OK) ExpectFlash(image, 128, image.size(), 0x100000);
}

// A block may be refused 500 times and the 501st ends the transfer. The count starts again with
// each block: two blocks with 500 refusals each still pass.
INSTANTIATE_TEST_SUITE_P(
    Naks, SimNakTest,
    ::testing::Values(NakFaultCase{"500_ack_500", {{{1, 2}, 500}, {{1, 3}, 500}}, {}, RESULT_OK},
                      NakFaultCase{"header_refused_twice", {{{1, 1}, 2}}, {}, RESULT_OK},
                      NakFaultCase{"501_naks", {{{1, 3}, 501}}, {}, RESULT_TOO_MANY_NAKS},
                      NakFaultCase{"can", {}, {1, 3}, RESULT_CANCELLED}),
    [](const auto& test) { return std::string(test.param.name); });

// An ARM image whose third block ends where the flash has its gap.
constexpr std::uint32_t kBase = kGapAddress - 2 * 1024;

struct SimGapCase {
  const char* name;
  std::vector<sim::NakFault> naks;
  friend std::ostream& operator<<(std::ostream& os, const SimGapCase& c) { return os << c.name; }
};

class SimGapTest : public SimTransferTest, public ::testing::WithParamInterface<SimGapCase> {};

TEST_P(SimGapTest, FifteenMebibytesLeftOutAndTheRestAfterTheGap) {
  sim::HandsetOptions options;
  options.faults.naks = GetParam().naks;
  StartLoader(options);
  // The image has the header, two blocks up to the gap, kGapSize bytes that fall into it and two
  // blocks behind it. Only 1 + 2 + 2 = 5 blocks go out.
  const Bytes image = MakeImage("ARM1", kBase, 128 + 2 * 1024 + kGapSize + 2 * 1024);
  EXPECT_EQ(Send(image, false, kBase), RESULT_OK);
  const auto report = handset_->report();
  EXPECT_EQ(report.images[0].blocks, 5u);
  const std::size_t afterGap = 128 + 2 * 1024 + kGapSize;
  ExpectFlash(image, 128, 128 + 2 * 1024, kBase);
  // Skipping keeps image offset and flash address in step: the first byte after the gap belongs at
  // kBase + 2 * 1024 + kGapSize, which is kGapAddress + kGapSize.
  ExpectFlash(image, afterGap, image.size(), kGapAddress + kGapSize);
}

// Refusing the last block before the gap makes it go out again, and the skip must still happen
// just once. The report counts 5 blocks either way.
INSTANTIATE_TEST_SUITE_P(Gap, SimGapTest,
                         ::testing::Values(SimGapCase{"clean", {}},
                                           SimGapCase{"nak_on_the_block_before_the_gap",
                                                      {{{1, 3}, 1}}}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(SimTransferTest, NoGapSkipSendsTheImageWhole) {
  StartLoader(sim::HandsetOptions{});
  // Five data blocks from kBase reach 3 * 1024 bytes past kGapAddress, so a skip would show in
  // both the block count and the flash.
  const Bytes image = MakeImage("DATA", kBase, 128 + 5 * 1024);
  EXPECT_EQ(Send(image, true, kBase), RESULT_OK);
  EXPECT_EQ(handset_->report().images[0].blocks, 6u);
  ExpectFlash(image, 128, image.size(), kBase);
}

}  // namespace
