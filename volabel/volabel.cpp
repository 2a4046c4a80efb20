#include "volabel/volabel.h"

#include <string>

#include "platform/pc/text.h"
#include "services/util_dos.h"
#include "toolkit/box.h"
#include "toolkit/center.h"
#include "toolkit/colors.h"
#include "toolkit/input.h"
#include "toolkit/wipe.h"
#include "volabel/radio.h"
#include "volabel/setlabel.h"

namespace cv3 {
namespace {

// The inside of the question box, rows 5-8, columns 19-63: the screen's own
// layout.
void WipeQuestion(Machine& m) { Wipe(m, 4, 9, 18, 64, kWorkBackground); }

// Two seconds, or until a key, which stays waiting.
void Hold(Machine& m) { m.console.Pause(2); }

}  // namespace

void RunVolumeLabel(Machine& m) {
  Console& c = m.console;
  MouseOff(m);
  UseTextColors(m);
  const std::string starting_drive = CurrentDrive(m);
  WipeWorkArea(m);
  DrawBox(m, 4, 18, 9, 64, 6, kTextForeground, kWorkBackground, "");
  Center(m, "What drive label do you wish to change?", 5);
  ShowDriveChooser(m);
  // A key without a character gives its 0 here, which names no drive and is
  // refused as any other such key is.
  const std::string key = c.WaitKey();

  if (key == "\r") {
    WipeQuestion(m);
    Center(m, "A drive letter must be entered.", 6);
    Hold(m);
    WipeWorkArea(m);
    MouseOn(m);
    c.EndProgram();
  }
  if (DriveValid(m, key) == 0) {
    WipeQuestion(m);
    CenterShown(m, AsciiUpper(key) + ": does not exist.  Please try again.", 6);
    Hold(m);
    WipeWorkArea(m);
    // This way out leaves the mouse cursor hidden.
    c.EndProgram();
  }
  ChangeVolumeLabel(m, key, starting_drive);
}

void ChangeVolumeLabel(Machine& m, std::string_view drive_key, std::string_view starting_drive) {
  Console& c = m.console;
  SelectDrive(m, drive_key);

  // Any failure to read the label reads as no label.
  std::string label(11, ' ');
  std::int16_t length = 0, error = 0;
  VolumeLabel(m, drive_key, label, length, error);
  label.resize(length > 0 ? static_cast<std::size_t>(length) : 0);

  WipeQuestion(m);
  if (label.empty()) {
    Center(m, "There is currently no volume label.", 5);
  } else {
    CenterShown(m, AsciiUpper(label) + " is the current volume label.", 5);
  }
  Center(m, "Do you wish to leave it the same?", 6);
  const std::string answer = c.WaitKey();

  if (answer == "Y" || answer == "y") {
    SelectDrive(m, starting_drive);
    ChangeDir(m, "\\corv310");
    WipeWorkArea(m);
    MouseOn(m);
    c.EndProgram();
  }
  // Any other answer ends at once: both boxes stay, the mouse stays hidden
  // and the chosen drive stays current.
  if (answer != "N" && answer != "n") c.EndProgram();

  Center(m, "What is the new label?", 7);
  c.Locate(8, 20);
  const std::string new_label = c.InputValue("", InputType::kText).text;
  error = SetVolumeLabel(m, drive_key, new_label);

  WipeQuestion(m);
  if (error != 0) {
    Center(m, "The label could not be changed.", 6);
    Hold(m);
    MouseOn(m);
    c.EndProgram();
  }
  if (new_label.empty()) {
    Center(m, "There is no volume label now.", 6);
  } else {
    CenterShown(m, "The new volume label is now " + AsciiUpper(new_label) + ".", 6);
  }
  Hold(m);
  SelectDrive(m, starting_drive);
  WipeWorkArea(m);
  MouseOn(m);
  c.EndProgram();
}

}  // namespace cv3
