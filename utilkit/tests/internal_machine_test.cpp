// The machine readers over a fake sysfs tree, and the identifier helpers.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "machine/machine_core.h"
#include "temp_dir.h"
#include "windows/window_core.h"

namespace fs = std::filesystem;

namespace {

// Each test gets its own temporary folder, and root() is its "sys" subfolder; sys() passes that
// root to the readers as a string. Adapter writes class/net/<name>/address and ifindex, and for an
// adapter with buses it builds a chain of device folders, each linked to a bus folder.
class FakeSysfs : public ::testing::Test {
 protected:
  // An adapter whose device hangs below devices on the given buses, outermost
  // first (none for loopback and virtual adapters).
  void Adapter(const std::string& name, int index, const std::string& address,
               const std::vector<std::string>& buses) {
    const fs::path adapter = root() / "class/net" / name;
    fs::create_directories(adapter);
    yctest::WriteFile(adapter / "address", address + "\n");
    yctest::WriteFile(adapter / "ifindex", std::to_string(index) + "\n");
    if (buses.empty()) return;
    fs::path device = root() / "devices";
    // Each bus adds one more nested level named <name>-<i>. For {"pci", "virtio"} this gives
    // devices/eth0-0/eth0-1, where the outer folder is on pci and the inner one is on virtio.
    for (size_t i = 0; i < buses.size(); ++i) {
      device /= name + "-" + std::to_string(i);
      fs::create_directories(device);
      fs::create_directories(root() / "bus" / buses[i]);
      fs::create_directory_symlink(root() / "bus" / buses[i], device / "subsystem");
    }
    // The adapter's device link points at the innermost folder. Whoever follows device/subsystem
    // therefore sees the last bus in the list, and finds the earlier buses by walking up the
    // parent folders.
    fs::create_directory_symlink(device, adapter / "device");
  }
  fs::path root() const { return dir_.path() / "sys"; }
  std::string sys() const { return root().string(); }
  yctest::TempDir dir_;
};

// Only enp3s0 and enp0s1 are on pci; lo and veth9 have no device and usb0 sits only on usb. The
// result is appended to what out already holds, with colons turned into dashes.
TEST_F(FakeSysfs, MacAddressIsTheFirstPciAdapterAppended) {
  Adapter("lo", 1, "00:00:00:00:00:00", {});
  Adapter("usb0", 2, "02:11:22:33:44:55", {"usb"});
  Adapter("veth9", 3, "0a:bb:cc:dd:ee:ff", {});
  Adapter("enp3s0", 5, "00:1a:2b:3c:4d:5e", {"pci"});
  Adapter("enp0s1", 4, "52:54:00:12:34:56", {"pci"});

  CString out = u"MAC:";
  ASSERT_TRUE(uk::GetPciMacAddress(sys(), out));
  // ifindex 4 comes before 5 whatever the names say.
  EXPECT_EQ(out, CString(u"MAC:52-54-00-12-34-56"));
}

// A virtio card's own device is on the virtio bus; its parent is the PCI
// device, as in every KVM/QEMU guest.
TEST_F(FakeSysfs, AVirtioCardOnPciCounts) {
  Adapter("lo", 1, "00:00:00:00:00:00", {});
  Adapter("eth0", 2, "52:54:00:ab:cd:ef", {"pci", "virtio"});
  CString out;
  ASSERT_TRUE(uk::GetPciMacAddress(sys(), out));
  // The lower-case hex digits of the address ("ab:cd:ef") come back upper case ("AB-CD-EF").
  EXPECT_EQ(out, CString(u"52-54-00-AB-CD-EF"));
}

TEST_F(FakeSysfs, NoPciAdapterGivesNothing) {
  Adapter("lo", 1, "00:00:00:00:00:00", {});
  // A USB card hangs below the PCI device of its USB controller.
  Adapter("usb0", 2, "02:11:22:33:44:55", {"pci", "usb", "usb"});
  // This adapter is on pci, but it does not count because its address file cannot be read as an
  // address.
  Adapter("enp1s0", 3, "not an address", {"pci"});
  Adapter("xenbr", 4, "00:16:3e:00:00:01", {"xen"});
  // virtio over memory-mapped I/O, as on ARM boards.
  Adapter("eth1", 5, "52:54:00:00:00:02", {"platform", "virtio"});
  CString out;
  // On failure out is left empty. A root that does not exist also gives false.
  EXPECT_FALSE(uk::GetPciMacAddress(sys(), out));
  EXPECT_TRUE(out.IsEmpty());
  EXPECT_FALSE(uk::GetPciMacAddress((dir_.path() / "missing").string(), out));
}

// With no board_serial file the reader returns 0 and leaves out as it was. Once the file exists it
// returns 1 and drops every blank, inner ones included: " L1HF 77 \r\n" becomes "L1HF77", and a
// file of blanks only gives an empty string.
TEST_F(FakeSysfs, BoardSerialIsReadWithoutBlanks) {
  CString out = u"untouched";
  EXPECT_EQ(uk::GetBaseBoardSerial(sys(), out), 0);
  EXPECT_EQ(out, CString(u"untouched"));

  const struct {
    const char* file;
    const char16_t* serial;
  } cases[] = {{"PF2ABC12\n", u"PF2ABC12"}, {" L1HF 77 \r\n", u"L1HF77"}, {"   \n", u""}};
  fs::create_directories(root() / "class/dmi/id");
  for (const auto& c : cases) {
    yctest::WriteFile(root() / "class/dmi/id/board_serial", c.file);
    EXPECT_EQ(uk::GetBaseBoardSerial(sys(), out), 1) << c.file;
    EXPECT_EQ(out, CString(c.serial)) << c.file;
  }
}

TEST_F(FakeSysfs, DiskSerialComesFromSysfsOrTheUdevDatabase) {
  const fs::path udev = dir_.path() / "udev";
  fs::create_directories(udev);
  fs::create_directories(root() / "block/loop0");
  fs::create_directories(root() / "block/sda");
  yctest::WriteFile(root() / "block/sda/dev", "8:0\n");
  // sda has no device/serial file, so its serial comes from the udev entry named after its dev
  // number: "8:0" gives b8:0, and the value is taken from the E:ID_SERIAL_SHORT line.
  yctest::WriteFile(udev / "b8:0", "S:disk/by-id/ata-X\nE:ID_MODEL=X\nE:ID_SERIAL_SHORT=WD-WCC4E1234567\n");
  CString out;
  ASSERT_TRUE(uk::GetDiskSerial(sys(), udev.string(), out));
  EXPECT_EQ(out, CString(u"WD-WCC4E1234567"));

  fs::create_directories(root() / "block/nvme0n1/device");
  yctest::WriteFile(root() / "block/nvme0n1/device/serial", "S4EWNX0R123456      \n");
  // sda is still present here, yet the nvme serial is expected, with its trailing blanks dropped.
  ASSERT_TRUE(uk::GetDiskSerial(sys(), udev.string(), out));
  EXPECT_EQ(out, CString(u"S4EWNX0R123456"));
}

// A virtio disk has neither a serial file nor a udev serial; one of blanks
// only is no better.
TEST_F(FakeSysfs, ADiskWithoutASerialGivesNoIdentity) {
  const fs::path udev = dir_.path() / "udev";
  fs::create_directories(udev);
  fs::create_directories(root() / "block/vda");
  yctest::WriteFile(root() / "block/vda/dev", "253:0\n");
  // This udev entry has no ID_SERIAL_SHORT line.
  yctest::WriteFile(udev / "b253:0", "E:ID_PATH=pci-0000:00:05.0\n");
  CString out = u"untouched";
  EXPECT_FALSE(uk::GetDiskSerial(sys(), udev.string(), out));
  EXPECT_EQ(out, CString(u"untouched"));

  fs::create_directories(root() / "block/vda/device");
  yctest::WriteFile(root() / "block/vda/device/serial", "        \n");
  EXPECT_FALSE(uk::GetDiskSerial(sys(), udev.string(), out));
  EXPECT_EQ(out, CString(u"untouched"));
}

// Unlike the board serial, only the leading and trailing blanks go, and inner ones stay ("  WD 123
// " gives "WD 123"). 256 characters are accepted without the text being checked; 257 are refused
// with 0 and out kept.
TEST(MachineText, CopyIdentifyStringTrimsBlanksAndRefusesOverlongInput) {
  const struct {
    std::string raw;
    int result;
    const char16_t* text;
  } cases[] = {{"AB  ", 1, u"AB"},          {"  WD 123 ", 1, u"WD 123"}, {"        ", 1, u""},
               {"", 1, u""},                {std::string(256, 'x'), 1, nullptr}, {std::string(257, 'x'), 0, u"kept"}};
  for (const auto& c : cases) {
    CString out = u"kept";
    EXPECT_EQ(uk::CopyIdentifyString(c.raw, out), c.result) << c.raw.size();
    if (c.text) {
      EXPECT_EQ(out, CString(c.text)) << c.raw;
    }
  }
}

// Both values are written as eight zero-padded upper-case hex digits, first argument first, so (0,
// 1) gives sixteen characters.
TEST(MachineText, CpuIdIsFeatureFlagsThenSignatureInUpperHex) {
  EXPECT_EQ(uk::CpuIdText(0xBFEBFBFF, 0x000906EA), CString(u"BFEBFBFF000906EA"));
  EXPECT_EQ(uk::CpuIdText(0, 0x1), CString(u"0000000000000001"));
}

// The expected values fit (left + right) / 2 − width / 2, with each halving truncated toward zero.
// First case x: 960 − 301/2 = 960 − 150 = 810. Third case: −301/2 = −150, minus 50, gives −200. A
// window larger than the reference gets a negative origin.
TEST(WindowGeometry, CentringTruncatesTowardZero) {
  const struct {
    RECT window, reference;
    LONG x, y;
  } cases[] = {
      {{0, 0, 301, 201}, {0, 0, 1920, 1080}, 810, 440},
      {{50, 50, 150, 150}, {100, 100, 301, 301}, 150, 150},
      {{0, 0, 100, 100}, {-301, -301, 0, 0}, -200, -200},
      {{0, 0, 2000, 1200}, {0, 0, 1600, 1000}, -200, -100},
  };
  for (const auto& c : cases) {
    const POINT p = uk::CenteredOrigin(c.window, c.reference);
    EXPECT_EQ(p.x, c.x);
    EXPECT_EQ(p.y, c.y);
  }
}

}  // namespace
