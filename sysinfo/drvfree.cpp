/*
 * Shows a report on the drive whose letter the user types, and supplies the figures behind it.
 * DriveScreen reads the letter, refuses it when DriveValid gives 0, and otherwise fills the box
 * from top to bottom and waits for a key. The media text comes from one table, searched by media
 * byte in MediaType and by code in RowOfCode. Byte totals come from DiskClusters by way of
 * BytesOf, which DriveFree uses too. Both returns of DriveScreen switch the mouse back on, so a
 * new way out has to do the same.
 */
#include "sysinfo/drvfree.h"

#include <cctype>
#include <cmath>
#include <string>

#include "platform/pc/bios.h"
#include "platform/pc/fixedtext.h"
#include "services/util_dos.h"
#include "services/valddriv.h"
#include "toolkit/box.h"
#include "toolkit/center.h"
#include "toolkit/colors.h"
#include "toolkit/input.h"
#include "toolkit/numtext.h"
#include "toolkit/wipe.h"

namespace cv3 {

namespace {

constexpr std::uint32_t kNoSuchDrive = 0xFFFF;  // sectors per cluster of a failed call

// Ties a media byte to the code MediaType returns and to the text DriveScreen prints. row6 starts
// with a colon because the screen has already written "Drive " and the letter.
struct MediaRow {
  std::uint8_t media_byte;
  std::int16_t code;
  FixedText<45> row6;
  FixedText<55> row7;  // empty: no second line
};

// \xAB and \xAC are the code page's one half and one quarter.
constexpr std::string_view kRow6Of[] = {
    ": is a ......................... 3\xAB in. DS/HD",
    ": is a ......................... Hard Drive",
    ": is a ......................... 5\xAC in. DS/HD",
    ": is a ......................... 5\xAC in. SS/DD",
    ": is a ......................... 5\xAC in. DS/DD",
    ": is a ......................... 5\xAC in. SS/DD",
    ": is a ......................... 5\xAC in. DS/DD",
};
// The forty blanks match the row above, 7 characters for "Drive C" and 33 up to the description,
// so both descriptions start in the same column.
constexpr std::string_view kOr35Dd = "                                        or 3\xAB in. DS/DD";
constexpr std::string_view kEightSectors = "                                        8 sectors";

// The first row has to stay the 3\xAB inch one: RowOfCode falls back to it for an unknown code,
// and MediaType returns its code for an unlisted media byte. Codes must differ between rows, since
// the first match wins.
constexpr MediaRow kMediaTable[] = {
    {0xF0, kMedia35Hd, kRow6Of[0], ""},
    {0xF8, kMediaHard, kRow6Of[1], ""},
    {0xF9, kMedia525Hd, kRow6Of[2], kOr35Dd},
    {0xFC, kMedia525Ss9, kRow6Of[3], ""},
    {0xFD, kMedia525Ds9, kRow6Of[4], ""},
    {0xFE, kMedia525Ss8, kRow6Of[5], kEightSectors},
    {0xFF, kMedia525Ds8, kRow6Of[6], kEightSectors},
};

const MediaRow& RowOfCode(std::int16_t code) {
  for (const MediaRow& row : kMediaTable) {
    if (row.code == code) return row;
  }
  return kMediaTable[0];
}

char DriveKeyOf(const std::string& key) {
  // The cast to unsigned char keeps toupper defined for code page bytes above 127.
  return key.empty() ? '\0' : static_cast<char>(std::toupper(static_cast<unsigned char>(key[0])));
}

// The number text of a figure's true value and PrintNumber's trailing blank.
// Disk figures outgrow the 32-bit number text, so the digits are written in
// full from 64 bits: a 2 TB disk shows 2000398934016.
void PrintFigure(Machine& m, std::uint64_t value) {
  std::string text(1, ' ');
  text += std::to_string(value);
  text += ' ';
  m.console.PrintText(text);
}

// Leaves the cursor behind the text, so the caller can print the value on the same row and then
// end the line.
void Line(Machine& m, int row, std::string_view text) {
  m.console.Locate(row, 15);
  m.console.PrintText(text);
}

void FigureLine(Machine& m, int row, std::string_view label, std::uint64_t value) {
  Line(m, row, label);
  PrintFigure(m, value);
  m.console.PrintLine("");
}

void BytesOf(std::uint64_t total_clusters, std::uint32_t sectors_per_cluster,
             std::uint32_t bytes_per_sector, std::uint64_t free_clusters,
             std::uint64_t& total_bytes, std::uint64_t& free_bytes, std::uint64_t& used_bytes) {
  // Tested before any arithmetic, because the marker is an ordinary number and would multiply into
  // a false size.
  if (sectors_per_cluster == kNoSuchDrive) {
    total_bytes = free_bytes = used_bytes = 0;
    return;
  }
  // Widening the first factor makes the whole product 64-bit. With 8 sectors of 512 bytes a
  // cluster has 4096 bytes, and 1000 clusters give 4096000.
  const std::uint64_t cluster_bytes = std::uint64_t{sectors_per_cluster} * bytes_per_sector;
  total_bytes = total_clusters * cluster_bytes;
  free_bytes = free_clusters * cluster_bytes;
  // A volume that counts more free than it holds is full, not negative.
  used_bytes = total_bytes > free_bytes ? total_bytes - free_bytes : 0;
}

}  // namespace

std::int16_t FloppyCount(Machine& m) {
  const std::uint16_t equipment = EquipmentList(m.Bios());
  // The count bits cannot express zero, so the diskette bit has to be checked first. Bits 6 and 7
  // hold the count less one: a value of 1 there means 2 drives.
  if ((equipment & kEquipDiskettes) == 0) return 0;
  return static_cast<std::int16_t>(((equipment >> 6) & 3) + 1);
}

std::int16_t MediaType(Machine& m, std::string_view drive) {
  // Subtracting 64 below turns A into 1 and C into 3. An empty name gives 0, the number DOS uses
  // for the default drive.
  const int letter = drive.empty() ? 64 : std::toupper(static_cast<unsigned char>(drive[0]));
  const std::uint8_t media = AllocationMediaByte(m, letter - 64);
  for (const MediaRow& row : kMediaTable) {
    if (row.media_byte == media) return row.code;
  }
  return kMedia35Hd;
}

void DriveFree(Machine& m, std::string& drive, std::uint64_t& total_bytes,
               std::uint64_t& free_bytes, std::uint64_t& used_bytes) {
  // drive is a reference, so the caller's empty string is filled in with the current drive.
  if (drive.empty()) drive = CurrentDrive(m);
  std::uint64_t total_clusters = 0, free_clusters = 0;
  std::uint32_t sectors_per_cluster = 0, bytes_per_sector = 0;
  DiskClusters(m, drive, total_clusters, sectors_per_cluster, bytes_per_sector, free_clusters);
  BytesOf(total_clusters, sectors_per_cluster, bytes_per_sector, free_clusters, total_bytes,
          free_bytes, used_bytes);
}

std::int16_t CdRomDrives(Machine& m) {
  // With no handler on the multiplex interrupt nothing can answer the CD-ROM check, so the count
  // is 0 without a call.
  if (InterruptVector(m.Bios(), 0x2F).IsNull()) return 0;
  std::uint16_t count = 0, first = 0;
  CdRomCheck(m.Bios(), count, first);
  return static_cast<std::int16_t>(count);
}

void DriveScreen(Machine& m) {
  Console& c = m.console;
  UseTextColors(m);
  MouseOff(m);
  WipeWorkArea(m);
  DrawBox(m, 3, 23, 6, 58, 6, kTextForeground, kWorkBackground, "");
  Center(m, "Enter the default drive letter", 4);
  c.Locate(6, 40);
  const char key = DriveKeyOf(c.WaitKey());
  const std::string k(1, key);

  // Only 0 refuses the letter. Any other result goes on to the report, while ValidDrives lists a
  // letter only for 1.
  if (DriveValid(m, k) == 0) {
    // The screen's own blank for this refusal: rows 2-21, columns 1-79.
    Wipe(m, 1, 22, 0, 80, kWorkBackground);
    DrawBox(m, 3, 12, 5, 69, 6, kTextForeground, kWorkBackground, "");
    CenterShown(m, "Drive " + k + ": is not available. Please try another drive.", 4);
    c.Pause(2);
    WipeWorkArea(m);
    MouseOn(m);
    return;
  }

  DrawBox(m, 3, 13, 22, 71, 6, kTextForeground, kWorkBackground, "");
  Line(m, 4, "Valid drives ...........................");
  c.PrintLine(ValidDrives(m));
  Line(m, 5, "Floppy drives installed ...............");
  c.PrintNumber(FloppyCount(m));
  c.PrintLine("");

  // Going from media byte to code and back to a row always finds a text, thanks to the fallbacks
  // in both searches.
  const MediaRow& media = RowOfCode(MediaType(m, k));
  Line(m, 6, "Drive " + k);
  c.PrintLine(media.row6);
  if (!media.row7.empty()) {
    Line(m, 7, media.row7);
    c.PrintLine("");
  }

  // VolumeLabel gets a buffer of eleven blanks, the size of a DOS label, and reports the used
  // length separately. The resize cuts the label to that length; zero or less leaves it empty,
  // which shows as NO LABEL.
  std::string label(11, ' ');
  std::int16_t length = 0, error = 0;
  VolumeLabel(m, k, label, length, error);
  label.resize(static_cast<std::size_t>(length > 0 ? length : 0));
  Line(m, 8, "Volume label for " + k);
  if (label.empty()) {
    c.PrintLine(": drive ............. NO LABEL");
  } else {
    // The label is text from the disk, so it goes through the console's show print, unlike the
    // program's own wording.
    c.ShowLine(": drive ............. " + label);
  }

  DrawBox(m, 9, 29, 11, 52, 5, kTextForeground, kWorkBackground, "");
  c.Locate(10, 31);
  c.PrintLine(k + ": DRIVE INFORMATION");

  std::string drive = k;
  std::uint64_t total_clusters = 0, free_clusters = 0;
  std::uint32_t sectors_per_cluster = 0, bytes_per_sector = 0;
  DiskClusters(m, drive, total_clusters, sectors_per_cluster, bytes_per_sector, free_clusters);
  // The bytes are DriveFree's, from the figures just read: the FAT of a large
  // image is counted once, and the two sets of figures always agree.
  std::uint64_t total = 0, free = 0, used = 0;
  BytesOf(total_clusters, sectors_per_cluster, bytes_per_sector, free_clusters, total, free, used);
  // A drive with no medium, or one that reports nothing, shows 0 for every
  // figure and 0% free and used: there is nothing to divide by.
  const bool figures = sectors_per_cluster != kNoSuchDrive && total > 0;
  if (!figures) {
    // Clears the raw figures as well as the byte totals; otherwise a failed call would show its
    // marker as 65535 sectors per cluster.
    total_clusters = sectors_per_cluster = bytes_per_sector = 0;
    total = free = used = 0;
  }
  FigureLine(m, 13, "Total clusters on " + k + ": drive ............", total_clusters);
  FigureLine(m, 14, "Total sectors per cluster .............", sectors_per_cluster);
  FigureLine(m, 15, "Total bytes per sector ................", bytes_per_sector);
  FigureLine(m, 16, "Total bytes on " + k + ": drive ...............", total);
  FigureLine(m, 17, "Free bytes on " + k + ": drive ................", free);
  FigureLine(m, 18, "Used bytes on " + k + ": drive ................", used);

  const double total_d = static_cast<double>(total);
  // Free is rounded down and raised by one while used is only rounded down, so fractional shares
  // still add up to 100: 25.4 and 74.6 show as 26 and 74.
  const double free_percent =
      figures ? std::floor(static_cast<double>(free) / total_d * 100) + 1 : 0;
  const double used_percent = figures ? std::floor(static_cast<double>(used) / total_d * 100) : 0;
  const std::string free_text = NumberText(free_percent);
  Line(m, 19, "Percentage of " + k);
  // A completely free drive comes out as 100 + 1, which is shown as 100%. The comparison includes
  // the leading blank NumberText puts before the digits, so it depends on that format.
  if (free_text == " 101") {
    c.PrintLine(": drive free ........... 100%");
  } else {
    c.PrintLine(": drive free ..........." + free_text + "%");
  }
  Line(m, 20, "Percentage of " + k + ": drive used ..........." + NumberText(used_percent) + "%");
  c.PrintLine("");

  const std::int16_t cdroms = CdRomDrives(m);
  if (cdroms == 0) {
    Line(m, 21, "CD-ROM ................................ Not installed");
    c.PrintLine("");
  } else {
    Line(m, 21, "Logical CD-ROM drives available .........");
    c.PrintNumber(cdroms);
    c.PrintLine("");
  }
  // Holds the report on the screen until a key arrives; which key it was does not matter.
  c.WaitKeyCode();
  WipeWorkArea(m);
  MouseOn(m);
}

}  // namespace cv3
