#include "sysinfo/getdosvr.h"

#include <cctype>
#include <cstdint>

#include "frame/showtims.h"
#include "platform/pc/bios.h"
#include "platform/pc/fixedtext.h"
#include "platform/pc/text.h"
#include "services/util_dos.h"
#include "toolkit/box.h"
#include "toolkit/center.h"
#include "toolkit/colors.h"
#include "toolkit/input.h"
#include "toolkit/numtext.h"

namespace cv3 {

namespace {

// Name parts that mark a secret wherever they stand in the upper-cased name.
constexpr FixedText<17> kSecretParts[] = {
    "PASS",   "PWD",     "SECRET", "TOKEN", "CREDENTIAL", "PRIVATE", "APIKEY",           "API_KEY",
    "COOKIE", "SESSION", "BEARER", "JWT",   "DSN",        "WEBHOOK", "CONNECTION_STRING"};
// AUTH marks one too, but not in the name of an agent's socket
// (SSH_AUTH_SOCK), which is a path.
constexpr std::string_view kAuth = "AUTH", kSocketEnd = "_SOCK";
// These mark a secret only as a whole word part of the name: KEYBOARD,
// MONKEY, PATH and PATTERN stay plain.
constexpr FixedText<4> kSecretWords[] = {"KEY", "KEYS", "PAT"};
// The shell's folders, though their names hold PWD.
constexpr FixedText<6> kPlainNames[] = {"PWD", "OLDPWD"};
// Connection-string fields whose value is a secret, in either case.
constexpr FixedText<21> kSecretFields[] = {"PASSWORD", "PWD", "ACCOUNTKEY",
                                           "SHAREDACCESSSIGNATURE"};
constexpr std::string_view kMask = "********";

bool IsWordBreak(char ch) {
  return ch == '_' || ch == '-' || ch == '.' || std::isdigit(static_cast<unsigned char>(ch));
}

bool HasSecretWord(std::string_view upper_name) {
  std::size_t start = 0;
  for (std::size_t i = 0; i <= upper_name.size(); ++i) {
    if (i < upper_name.size() && !IsWordBreak(upper_name[i])) continue;
    const std::string_view part = upper_name.substr(start, i - start);
    for (const std::string_view word : kSecretWords) {
      if (part == word) return true;
    }
    start = i + 1;
  }
  return false;
}

// The password of every URL in the value: scheme://user:password@host/...
// keeps its user and host. The authority ends at the path, the query, the
// fragment or a blank; the user part at its last "@", since a password is
// the part most likely to hold an unescaped one.
void MaskUrlPasswords(std::string& value) {
  for (std::size_t from = 0;;) {
    const std::size_t scheme_end = value.find("://", from);
    if (scheme_end == std::string::npos) return;
    const std::size_t start = scheme_end + 3;
    std::size_t end = value.find_first_of("/?# \t", start);
    if (end == std::string::npos) end = value.size();
    from = end;
    const std::size_t at = value.rfind('@', end - 1);
    if (at == std::string::npos || at < start) continue;
    const std::size_t colon = value.find(':', start);
    if (colon == std::string::npos || colon > at) continue;
    value.replace(colon + 1, at - colon - 1, kMask);
    from = colon + 1 + kMask.size();
  }
}

bool IsAlphanumeric(char ch) { return std::isalnum(static_cast<unsigned char>(ch)) != 0; }

// The value of every secret field of a connection string
// ("Server=db;Password=x;Encrypt=yes" keeps its other fields). A field name
// starts the value or follows a character that is no letter or digit, so
// OldPwd= is no field of its own. Its value runs to the next ";", or within
// quotes or braces, which may hold one.
void MaskSecretFields(std::string& value) {
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (i > 0 && IsAlphanumeric(value[i - 1])) continue;
    for (const std::string_view field : kSecretFields) {
      if (!SameIgnoringCase(std::string_view(value).substr(i, field.size()), field)) continue;
      std::size_t p = i + field.size();
      while (p < value.size() && value[p] == ' ') ++p;
      if (p == value.size() || value[p] != '=') continue;
      std::size_t start = p + 1;
      while (start < value.size() && value[start] == ' ') ++start;
      std::size_t end = std::string::npos;
      if (start < value.size()) {
        const char open = value[start];
        const char close = open == '{' ? '}' : open;
        if (open == '"' || open == '\'' || open == '{') end = value.find(close, start + 1);
        if (end != std::string::npos) ++end;
      }
      if (end == std::string::npos) end = value.find(';', start);
      if (end == std::string::npos) end = value.size();
      value.replace(start, end - start, kMask);
      i = start + kMask.size() - 1;
      break;
    }
  }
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
  const std::vector<std::string>& environment = m.Environment();
  if (n < 1 || static_cast<std::size_t>(n) > environment.size()) return {};
  return environment[static_cast<std::size_t>(n - 1)];
}

bool IsSecretName(std::string_view name) {
  const std::string upper = AsciiUpper(name);
  for (const std::string_view plain : kPlainNames) {
    if (upper == plain) return false;
  }
  for (const std::string_view part : kSecretParts) {
    if (upper.find(part) != std::string::npos) return true;
  }
  if (upper.find(kAuth) != std::string::npos && !upper.ends_with(kSocketEnd)) return true;
  return HasSecretWord(upper);
}

std::string ShownValue(std::string_view value) {
  std::string shown(value);
  MaskUrlPasswords(shown);
  MaskSecretFields(shown);
  return shown;
}

std::string ShownEntry(std::string_view entry) {
  const auto eq = entry.find('=');
  if (eq == std::string_view::npos) return ShownValue(entry);
  const std::string_view name = entry.substr(0, eq + 1);
  if (IsSecretName(entry.substr(0, eq))) return std::string(name) + std::string(kMask);
  return std::string(name) + ShownValue(entry.substr(eq + 1));
}

void EnvironmentScreen(Machine& m) {
  Console& c = m.console;
  UseTextColors(m);
  MouseOff(m);
  c.ClearScreen();
  // No paging: the console scrolls, so the last screenful stays.
  int n = 1;
  do {
    c.ShowLine(ShownEntry(EnvironmentEntry(m, n)));
    ++n;
  } while (!EnvironmentEntry(m, n).empty());
  DrawBox(m, 19, 25, 21, 56, 5, kTextForeground, kWorkBackground, "");
  Center(m, "System Enviornment Variables", 20);
  c.WaitKeyCode();
  WipeWorkArea(m);
  ShowBanner(m);
  MouseOn(m);
}

}  // namespace cv3
