// DOS names for host names, and DOS wildcards. A host folder holds names
// DOS never could (long, with blanks or several dots, in either case); each
// gets an 8.3 name the programs can list, find and open, made the way the
// VFAT driver makes the short names of long ones. Pure functions of their
// text, so a folder's names are the same however often it is read.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace cv3 {

// Whether a byte may stand in a DOS name (the dot aside, which parts it):
// no control byte, blank, byte above 127 or one of " * + , / : ; < = > ?
// [ \ ] |.
bool DosNameChar(unsigned char c);

// The DOS name of a host name that fits 8.3 as it stands, upper-cased
// ("readme.txt" is README.TXT): a name of 1 to 8 characters DOS takes, then
// optionally a dot and 1 to 3 more. nullopt when it does not fit: too long,
// more than one dot, a leading or trailing dot, a refused character. "."
// and ".." are themselves.
std::optional<std::string> FittingDosName(std::string_view host);

// The two parts a VFAT-style alias is made of: up to six characters of the
// name and up to three of the extension, upper case, refused characters as
// "_". The extension is the text after the last dot, unless only dots and
// blanks come before that dot (".profile" has none, and is PROFILE); dots
// and blanks are dropped from both parts; a name with nothing left is "_".
struct AliasStem {
  std::string base;  // 1 to 6 characters
  std::string ext;   // 0 to 3 characters
};
AliasStem AliasStemOf(std::string_view host);

// The alias with its number: "AVERYV~1.TXT". The base is cut where the
// number needs the room, so the name stays within 8 characters ("AVERY~12").
std::string AliasName(const AliasStem& stem, unsigned number);

// The DOS name of each host name of one folder, in the order given. Names
// that fit 8.3 keep their own, upper case; where several upper-case to the
// same name (Makefile, makefile), the first in byte order keeps it. Every
// other name gets an alias with the lowest number that no name of the
// folder has, given out in byte order of the host names, so the result does
// not depend on the order the host lists the folder in. A name left without
// one (past alias number 999999, where no base character is left) is empty.
std::vector<std::string> DosNamesOf(std::span<const std::string> host_names);

// DOS find-first matching of a DOS name against a pattern: both are split
// into an 8-character name and a 3-character extension (at the first dot;
// longer parts are cut) and padded with blanks; "*" fills the rest of its
// part with "?", and "?" matches any character or a blank. Letters match in
// either case. So "????????.???" matches every name, "*." the names without
// an extension and "?????.TXT" matches AB.TXT.
bool DosWildcardMatches(std::string_view pattern, std::string_view name);

}  // namespace cv3
