// DOS names for host names and DOS wildcard matching, as tables of cases.
#include "platform/disks/dosname.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace cv3 {
namespace {

TEST(DosName, NamesThatFitEightDotThreeAreTheirOwnInUpperCase) {
  struct Case {
    const char* host;
    std::optional<std::string> dos;
  };
  const Case cases[] = {
      {"readme.txt", "README.TXT"},
      {"NOEXT", "NOEXT"},
      {"a", "A"},
      {"12345678.123", "12345678.123"},
      {"A~1.TXT", "A~1.TXT"},
      {"it's_ok!.{}", "IT'S_OK!.{}"},
      {".", "."},
      {"..", ".."},
      {"", std::nullopt},
      {"123456789", std::nullopt},  // a name of 9
      {"abc.defg", std::nullopt},   // an extension of 4
      {"a.b.c", std::nullopt},      // two dots
      {".profile", std::nullopt},   // no name before the dot
      {"name.", std::nullopt},      // a dot with no extension
      {"has space", std::nullopt},  // a blank
      {"a+b", std::nullopt},        // each refused character
      {"a,b", std::nullopt},
      {"a;b", std::nullopt},
      {"a=b", std::nullopt},
      {"[ab]", std::nullopt},
      {"a\"b", std::nullopt},
      {"a<b>", std::nullopt},
      {"a|b", std::nullopt},
      {"a:b", std::nullopt},
      {"a\\b", std::nullopt},
      {"a*", std::nullopt},
      {"a?", std::nullopt},
      {"a\x0c"
       "b",
       std::nullopt},  // a control byte
      {"a\x7f", std::nullopt},
      {"caf\xc3\xa9", std::nullopt},  // bytes above 127
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.host);
    EXPECT_EQ(FittingDosName(c.host), c.dos);
  }
}

TEST(DosName, AliasesAreMadeAsTheVfatDriverMakesShortNames) {
  struct Case {
    const char* host;
    const char* alias;  // with number 1
  };
  const Case cases[] = {
      {"averyveryverylongname.txt", "AVERYV~1.TXT"},
      {"Long file name.txt", "LONGFI~1.TXT"},  // blanks dropped
      {"Makefile", "MAKEFI~1"},
      {"archive.tar.gz", "ARCHIV~1.GZ"},  // the last dot parts; the others go
      {"a.b.c", "AB~1.C"},
      {"x.jpeg", "X~1.JPE"},     // three of the extension
      {".profile", "PROFIL~1"},  // a leading dot starts no extension
      {"..x", "X~1"},
      {". .x", "X~1"},
      {"name.", "NAME~1"},  // nothing after the last dot
      {"a b.c d", "AB~1.CD"},
      {"a+b,c.t;x", "A_B_C~1.T_X"},  // refused characters become "_"
      {"[1]=x", "_1__X~1"},
      {"caf\xc3\xa9.txt", "CAF_~1.TXT"},  // one "_" for a UTF-8 character
      {"\xff\xfe.txt", "__~1.TXT"},       // and for each byte that is none
      {"tab\there", "TAB_HE~1"},
      {"...", "_~1"},  // nothing left
      {"   ", "_~1"},
      {".txt", "TXT~1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.host);
    EXPECT_EQ(AliasName(AliasStemOf(c.host), 1), c.alias);
  }
  // The base gives way to a longer number, never the 8 characters.
  const AliasStem stem = AliasStemOf("averyveryverylongname.txt");
  EXPECT_EQ(AliasName(stem, 9), "AVERYV~9.TXT");
  EXPECT_EQ(AliasName(stem, 10), "AVERY~10.TXT");
  EXPECT_EQ(AliasName(stem, 123456), "A~123456.TXT");
  EXPECT_EQ(AliasName(AliasStemOf("ab"), 10), "AB~10");
}

// The DOS names of one folder, given as host name -> DOS name.
std::map<std::string, std::string> Folder(std::vector<std::string> hosts) {
  const std::vector<std::string> dos = DosNamesOf(hosts);
  std::map<std::string, std::string> out;
  for (std::size_t i = 0; i < hosts.size(); ++i) out[hosts[i]] = dos[i];
  return out;
}

TEST(DosName, AFolderGivesTheLowestFreeNumbersInByteOrder) {
  using Map = std::map<std::string, std::string>;
  struct Case {
    const char* what;
    std::vector<std::string> hosts;
    Map dos;
  };
  const Case cases[] = {
      {"a case clash: the first in byte order keeps the name",
       {"makefile", "Makefile"},
       {{"Makefile", "MAKEFILE"}, {"makefile", "MAKEFI~1"}}},
      {"three spellings of one name",
       {"readme.txt", "Readme.txt", "README.TXT"},
       {{"README.TXT", "README.TXT"},
        {"Readme.txt", "README~1.TXT"},
        {"readme.txt", "README~2.TXT"}}},
      {"a name that fits holds its number against the aliases",
       {"averyveryverylongname2.txt", "averyveryverylongname.txt", "averyv~1.txt"},
       {{"averyv~1.txt", "AVERYV~1.TXT"},
        {"averyveryverylongname.txt", "AVERYV~2.TXT"},
        {"averyveryverylongname2.txt", "AVERYV~3.TXT"}}},
      {"stems that differ keep their own numbers",
       {"first long name.txt", "second long name.txt", "first long name.doc"},
       {{"first long name.doc", "FIRSTL~1.DOC"},
        {"first long name.txt", "FIRSTL~1.TXT"},
        {"second long name.txt", "SECOND~1.TXT"}}},
      {"the dot folders and names that fit stay",
       {".", "..", "notes.txt", ".hidden"},
       {{".", "."}, {"..", ".."}, {"notes.txt", "NOTES.TXT"}, {".hidden", "HIDDEN~1"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Folder(c.hosts), c.dos);
  }
}

TEST(DosName, PastNineTheBaseShortensAndNumbersStayUnique) {
  std::vector<std::string> hosts;
  for (int i = 0; i < 120; ++i) hosts.push_back("averyveryverylongname" + std::to_string(1000 + i));
  // A name that fits takes what the tenth alias would be.
  hosts.push_back("AVERY~10");
  std::vector<std::string> shuffled = hosts;
  std::reverse(shuffled.begin(), shuffled.end());
  const std::map<std::string, std::string> folder = Folder(hosts);
  // However the host lists the folder, each name gets the same DOS name.
  EXPECT_EQ(Folder(shuffled), folder);
  EXPECT_EQ(folder.at("averyveryverylongname1000"), "AVERYV~1");
  EXPECT_EQ(folder.at("averyveryverylongname1008"), "AVERYV~9");
  EXPECT_EQ(folder.at("AVERY~10"), "AVERY~10");
  EXPECT_EQ(folder.at("averyveryverylongname1009"), "AVERY~11");
  EXPECT_EQ(folder.at("averyveryverylongname1097"), "AVERY~99");
  EXPECT_EQ(folder.at("averyveryverylongname1098"), "AVER~100");
  std::vector<std::string> names;
  for (const auto& [host, dos] : folder) {
    EXPECT_LE(dos.size(), 8u) << host;
    names.push_back(dos);
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end());
}

TEST(DosName, FindFirstPatternsMatchAsDosMatchesThem) {
  struct Case {
    const char* pattern;
    const char* name;
    bool matches;
  };
  const Case cases[] = {
      {"????????.???", "README.TXT", true},  // every name
      {"????????.???", "NOEXT", true},
      {"????????.???", "A", true},
      {"*.*", "A.B", true},
      {"*.*", "NOEXT", true},
      {"*.*", ".", true},
      {"*.*", "..", true},
      {"*.", "NOEXT", true},  // names without an extension
      {"*.", "A.TXT", false},
      {"*", "NOEXT", true},  // no dot: the extension is blank
      {"*", "A.TXT", false},
      {"?????.TXT", "AB.TXT", true},  // "?" matches a blank
      {"?????.TXT", "ABCDE.TXT", true},
      {"?????.TXT", "ABCDEF.TXT", false},
      {"A?.TXT", "A.TXT", true},
      {"A?.TXT", "ABC.TXT", false},
      {"*.TXT", "readme.txt", true},  // either case
      {"readme.*", "README.TXT", true},
      {"R*E.TXT", "RZZ.TXT", true},  // "*" fills its part: what follows it is not read
      {"R*.T*", "README.TXT", true},
      {"*.T?", "A.TXT", false},
      {"*.T??", "A.TX", true},
      {"AVERYV~1.TXT", "AVERYV~1.TXT", true},
      {"AVERYV~1.TXT", "AVERYV~2.TXT", false},
      {"averylongname.txt", "AVERYLON.TXT", true},  // parts cut at 8 and 3
      {"notes.text", "NOTES.TEX", true},
      {"NOTES", "NOTES.TXT", false},
      {"", "A", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.pattern) + " / " + c.name);
    EXPECT_EQ(DosWildcardMatches(c.pattern, c.name), c.matches);
  }
}

}  // namespace
}  // namespace cv3
