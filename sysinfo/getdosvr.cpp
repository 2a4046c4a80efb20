#include "sysinfo/getdosvr.h"

#include <cctype>
#include <cstdint>

#include "frame/showtims.h"
#include "platform/pc/bios.h"
#include "services/util_dos.h"
#include "toolkit/box.h"
#include "toolkit/center.h"
#include "toolkit/input.h"
#include "toolkit/numtext.h"
#include "toolkit/wipe.h"

namespace cv3 {

namespace {

constexpr std::string_view kSecretWords[] = {"TOKEN",      "SECRET",     "PASSWORD", "PASSWD",
                                             "PASSPHRASE", "CREDENTIAL", "AUTH",     "KEY"};
constexpr std::string_view kMask = "********";

bool IsSecretWord(std::string_view part) {
  for (const std::string_view word : kSecretWords) {
    if (part == word) return true;
    if (part.size() == word.size() + 1 && part.starts_with(word) && part.back() == 'S') return true;
  }
  return false;
}

std::string WithoutSign(const std::string& number_text) {
  return number_text.empty() ? number_text : number_text.substr(1);
}

}  // namespace

std::string DosVersionText(Machine& m) {
  const auto word = static_cast<std::int16_t>(DosVersion(m.Bios()));
  std::int16_t minor = 0, major = 0;
  SplitWord(word, minor, major);
  return WithoutSign(NumberText(major)) + "." + WithoutSign(NumberText(minor));
}

std::string EnvironmentEntry(Machine& m, int n) {
  // The PC's service counts entries 1-255; ours has no such limit, so an
  // environment of 255 entries or more is listed whole.
  if (n < 1 || static_cast<std::size_t>(n) > m.environment.size()) return {};
  return m.environment[static_cast<std::size_t>(n - 1)];
}

bool IsSecretName(std::string_view name) {
  std::string part;
  auto ends_part = [&] {
    const bool secret = IsSecretWord(part);
    part.clear();
    return secret;
  };
  for (const char ch : name) {
    const auto byte = static_cast<unsigned char>(ch);
    if (ch == '_' || ch == '-' || ch == '.' || std::isdigit(byte)) {
      if (ends_part()) return true;
    } else {
      part.push_back(static_cast<char>(std::toupper(byte)));
    }
  }
  return ends_part();
}

std::string ShownEntry(std::string_view entry) {
  const auto eq = entry.find('=');
  if (eq == std::string_view::npos || !IsSecretName(entry.substr(0, eq))) {
    return std::string(entry);
  }
  return std::string(entry.substr(0, eq + 1)) + std::string(kMask);
}

void EnvironmentScreen(Machine& m) {
  Console& c = m.console;
  c.SetColor(14, 1);
  MouseOff(m);
  c.ClearScreen();
  // No paging: the console scrolls, so the last screenful stays.
  int n = 1;
  do {
    c.PrintLine(ShownEntry(EnvironmentEntry(m, n)));
    ++n;
  } while (!EnvironmentEntry(m, n).empty());
  DrawBox(m, 19, 25, 21, 56, 5, 14, 1, "");
  Center(m, "System Enviornment Variables", 20);
  c.WaitKeyCode();
  Wipe(m, 1, 25, 0, 81, 1);
  ShowBanner(m);
  MouseOn(m);
}

}  // namespace cv3
