#include "platform/disks/dosname.h"

#include <algorithm>
#include <numeric>
#include <unordered_map>
#include <unordered_set>

namespace cv3 {
namespace {

constexpr std::string_view kRefused = "\"*+,/:;<=>?[\\]|";
// "X~999999" is the longest number that leaves a base character.
constexpr unsigned kMostAliases = 999999;

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The length of the UTF-8 sequence at the start of text, 1 for a byte that
// starts none: a host name's character, which becomes one "_".
std::size_t CharLength(std::string_view text) {
  const auto lead = static_cast<unsigned char>(text[0]);
  const std::size_t n = lead >= 0xF0 && lead < 0xF5 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 1;
  if (lead < 0xC2 || lead >= 0xF5 || n > text.size()) return 1;
  for (std::size_t i = 1; i < n; ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) return 1;
  }
  return n;
}

// Up to `most` characters of part as an alias has them: dots and blanks
// dropped, refused characters as "_", letters upper case.
std::string AliasPart(std::string_view part, std::size_t most) {
  std::string out;
  for (std::size_t i = 0; i < part.size() && out.size() < most;) {
    const char c = part[i];
    const std::size_t n = CharLength(part.substr(i));
    i += n;
    if (c == '.' || c == ' ') continue;
    out.push_back(n == 1 && DosNameChar(static_cast<unsigned char>(c)) ? Upper(c) : '_');
  }
  return out;
}

// A DOS name's part padded with blanks, or a pattern's with "*" filled
// out with "?": the 8 + 3 characters find-first compares.
std::string Padded(std::string_view text, std::size_t width) {
  std::string out;
  for (std::size_t i = 0; i < text.size() && out.size() < width; ++i) {
    if (text[i] == '*') {
      out.resize(width, '?');
      break;
    }
    out.push_back(Upper(text[i]));
  }
  out.resize(width, ' ');
  return out;
}

std::string Fcb(std::string_view name) {
  // "." and ".." are names, not a name and an extension.
  if (name == "." || name == "..") return Padded(name, 8) + "   ";
  const std::size_t dot = name.find('.');
  if (dot == std::string_view::npos) return Padded(name, 8) + "   ";
  return Padded(name.substr(0, dot), 8) + Padded(name.substr(dot + 1), 3);
}

}  // namespace

bool DosNameChar(unsigned char c) {
  return c > 0x20 && c < 0x7F && c != '.' &&
         kRefused.find(static_cast<char>(c)) == std::string_view::npos;
}

std::optional<std::string> FittingDosName(std::string_view host) {
  if (host == "." || host == "..") return std::string(host);
  const std::size_t dot = host.find('.');
  const std::string_view base = host.substr(0, dot);
  const std::string_view ext =
      dot == std::string_view::npos ? std::string_view() : host.substr(dot + 1);
  if (base.empty() || base.size() > 8 || ext.size() > 3) return std::nullopt;
  if (dot != std::string_view::npos && ext.empty()) return std::nullopt;  // "NAME."
  std::string name;
  for (const char c : host) {
    if (c != '.' && !DosNameChar(static_cast<unsigned char>(c))) return std::nullopt;
    name.push_back(Upper(c));
  }
  // A second dot is in ext, and no character DOS takes.
  if (ext.find('.') != std::string_view::npos) return std::nullopt;
  return name;
}

AliasStem AliasStemOf(std::string_view host) {
  std::string_view base = host, ext;
  const std::size_t dot = host.rfind('.');
  // As the VFAT driver has it: a name of only dots and blanks before its
  // last dot (".profile", "..x") is all name, no extension.
  if (dot != std::string_view::npos &&
      host.substr(0, dot).find_first_not_of(". ") != std::string_view::npos) {
    base = host.substr(0, dot);
    ext = host.substr(dot + 1);
  }
  AliasStem stem{AliasPart(base, 6), AliasPart(ext, 3)};
  if (stem.base.empty()) stem.base = "_";
  return stem;
}

std::string AliasName(const AliasStem& stem, unsigned number) {
  const std::string tail = "~" + std::to_string(number);
  std::string name = stem.base.substr(0, tail.size() < 8 ? 8 - tail.size() : 0) + tail;
  if (!stem.ext.empty()) name += "." + stem.ext;
  return name;
}

std::vector<std::string> DosNamesOf(std::span<const std::string> host_names) {
  std::vector<std::size_t> order(host_names.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return host_names[a] < host_names[b]; });
  std::vector<std::string> names(host_names.size());
  std::unordered_set<std::string> taken;
  std::vector<std::size_t> need_alias;
  for (const std::size_t i : order) {
    std::optional<std::string> own = FittingDosName(host_names[i]);
    if (own && taken.insert(*own).second) {
      names[i] = std::move(*own);
    } else {
      need_alias.push_back(i);
    }
  }
  // Each stem's numbers are given out upwards, so the search for a free one
  // goes on from where the last one ended instead of from 1.
  std::unordered_map<std::string, unsigned> next;
  for (const std::size_t i : need_alias) {
    const AliasStem stem = AliasStemOf(host_names[i]);
    unsigned& n = next.try_emplace(stem.base + "." + stem.ext, 1).first->second;
    while (n <= kMostAliases && taken.contains(AliasName(stem, n))) ++n;
    if (n > kMostAliases) continue;
    names[i] = AliasName(stem, n++);
    taken.insert(names[i]);
  }
  return names;
}

bool DosWildcardMatches(std::string_view pattern, std::string_view name) {
  const std::string p = Fcb(pattern), n = Fcb(name);
  for (std::size_t i = 0; i < p.size(); ++i) {
    if (p[i] != '?' && p[i] != n[i]) return false;
  }
  return true;
}

}  // namespace cv3
