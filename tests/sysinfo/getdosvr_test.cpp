#include "sysinfo/getdosvr.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "sysinfo_fixture.h"

namespace cv3 {
namespace {

TEST(DosVersionText, MajorPointMinorWithoutBlanks) {
  struct Case {
    const char* profile;
    const char* text;
  };
  const Case cases[] = {
      {"dos=5.0", "5.0"},   {"dos=3.30", "3.30"}, {"dos=4.1", "4.1"},
      {"dos=6.22", "6.22"}, {"dos=3.3", "3.3"},   {"dos=255.255", "255.255"},
  };
  for (const Case& c : cases) {
    std::string text;
    HeadlessOptions o;
    o.setup = [&](Machine& m) { m.SetBios(FactsOf(c.profile)); };
    RunHeadless(
        Script(), [&](Machine& m) { text = DosVersionText(m); }, o);
    EXPECT_EQ(text, c.text) << c.profile;
  }
}

TEST(SecretMask, NamesThatMarkASecret) {
  struct Case {
    const char* name;
    bool secret;
  };
  const Case cases[] = {
      // Anywhere in the name, in either case.
      {"DB_PASSWORD", true},
      {"PGPASSFILE", true},
      {"MYSQL_PWD", true},
      {"AWS_SECRET_ACCESS_KEY", true},
      {"GITHUB_TOKEN", true},
      {"TOKENIZER_PATH", true},
      {"GOOGLE_APPLICATION_CREDENTIALS", true},
      {"SSH_PRIVATE", true},
      {"OPENAI_APIKEY", true},
      {"STRIPE_API_KEY", true},
      {"npm_config__auth", true},
      {"XAUTHORITY", true},
      {"SESSION_COOKIE", true},
      {"DBUS_SESSION_BUS_ADDRESS", true},
      {"AUTH_BEARER", true},
      {"MY_JWT", true},
      {"SENTRY_DSN", true},
      {"SLACK_WEBHOOK_URL", true},
      {"SQL_CONNECTION_STRING", true},
      {"gpg-passphrase", true},
      // An agent's socket is a path, though its name holds AUTH.
      {"SSH_AUTH_SOCK", false},
      {"SSH_AUTH_SOCKET", true},
      // KEY, KEYS and PAT as word parts only, split at _ - . and digits.
      {"SSH_KEY", true},
      {"KEY1", true},
      {"key", true},
      {"GPG-KEYS", true},
      {"GITHUB_PAT", true},
      {"MY.PAT.FILE", true},
      {"2PAT", true},
      {"KEYBOARD", false},
      {"MONKEY", false},
      {"KEYSTORE_TYPE", false},
      {"PATH", false},
      {"PATTERN", false},
      {"LD_LIBRARY_PATH", false},
      {"HOME", false},
      {"COMSPEC", false},
      // The shell's folders.
      {"PWD", false},
      {"OLDPWD", false},
      {"", false},
      {"_", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsSecretName(c.name), c.secret) << c.name;
}

TEST(SecretMask, EntriesAsTheScreenShowsThem) {
  struct Case {
    const char* entry;
    const char* shown;
  };
  const Case cases[] = {
      {"API_KEY=sk-live-123", "API_KEY=********"},
      {"GITHUB_TOKEN=a=b=c", "GITHUB_TOKEN=********"},
      {"SECRET=", "SECRET=********"},
      {"PATH=C:\\DOS;C:\\", "PATH=C:\\DOS;C:\\"},
      {"PWD=/home/ann/secret-project", "PWD=/home/ann/secret-project"},
      {"NO_EQUALS_KEY", "NO_EQUALS_KEY"},
      {"", ""},
      // The password of a URL in any value; user, host and path stay.
      {"DATABASE_URL=postgres://ann:hunter2@db:5432/app",
       "DATABASE_URL=postgres://ann:********@db:5432/app"},
      {"http_proxy=http://u:p@ss@proxy:3128/", "http_proxy=http://u:********@proxy:3128/"},
      {"MIRRORS=ftp://a:x@h1/ https://h2/ http://b:y@h3",
       "MIRRORS=ftp://a:********@h1/ https://h2/ http://b:********@h3"},
      {"GIT_URL=https://ann@host/repo", "GIT_URL=https://ann@host/repo"},
      {"PAGE=https://host/@ann:x", "PAGE=https://host/@ann:x"},
      {"EMPTY=http://ann:@host", "EMPTY=http://ann:********@host"},
      // The secret fields of a connection string, in either case; the
      // others stay.
      {"DB=Server=db;User Id=ann;Password=hunter2;Encrypt=yes",
       "DB=Server=db;User Id=ann;Password=********;Encrypt=yes"},
      {"ODBC=Driver={x};Uid=ann;PWD={a;b};Port=1", "ODBC=Driver={x};Uid=ann;PWD=********;Port=1"},
      {"AZ=DefaultEndpointsProtocol=https;AccountName=a;AccountKey=abc==;EndpointSuffix=x",
       "AZ=DefaultEndpointsProtocol=https;AccountName=a;AccountKey=********;EndpointSuffix=x"},
      {"SAS=BlobEndpoint=https://a/;SharedAccessSignature=sv=1&sig=2",
       "SAS=BlobEndpoint=https://a/;SharedAccessSignature=********"},
      {"Q=password = \"a;b\" ;x=1", "Q=password = ******** ;x=1"},
      {"OLD=OldPwd=x", "OLD=OldPwd=x"},
  };
  for (const Case& c : cases) EXPECT_EQ(ShownEntry(c.entry), c.shown) << c.entry;
}

TEST(EnvironmentEntry, NumberedFromOneInStoredOrder) {
  std::vector<std::string> got;
  HeadlessOptions o;
  o.setup = [](Machine& m) { m.environment = {"B=2", "A=1"}; };
  RunHeadless(
      Script(),
      [&](Machine& m) {
        for (int n = 0; n <= 3; ++n) got.push_back(EnvironmentEntry(m, n));
      },
      o);
  EXPECT_EQ(got, (std::vector<std::string>{"", "B=2", "A=1", ""}));
}

std::vector<std::string> Numbered(int count) {
  std::vector<std::string> env;
  for (int i = 1; i <= count; ++i) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "VAR%02d=value %d", i, i);
    env.emplace_back(buf);
  }
  return env;
}

HeadlessResult Environment(std::vector<std::string> env, Script script = Script(), int rows = 25) {
  HeadlessOptions o;
  o.setup = [&](Machine& m) {
    m.environment = env;
    if (rows != 25) m.console.SetScreenRows(rows);
  };
  return RunHeadless(std::move(script), EnvironmentScreen, o);
}

std::string Padded(std::string text) {
  text.resize(80, ' ');
  return text;
}

void ExpectWindow(const HeadlessResult& r) {
  EXPECT_EQ(r.Char(19, 25), 201);
  EXPECT_EQ(r.Char(21, 56), 188);
  EXPECT_EQ(r.Text(20, 27, 28), "System Enviornment Variables");
}

TEST(EnvironmentScreen, ListsTheEntriesInStoredOrderUnderTheWindow) {
  const HeadlessResult r =
      Environment({"COMSPEC=C:\\COMMAND.COM", "PATH=C:\\DOS", "PROMPT=$P$G", "API_KEY=hunter2"});
  ASSERT_EQ(r.end.kind, RunEnd::Kind::kScriptEnd) << r.end.message;
  EXPECT_EQ(r.Row(1), Padded("COMSPEC=C:\\COMMAND.COM"));
  EXPECT_EQ(r.Row(2), Padded("PATH=C:\\DOS"));
  EXPECT_EQ(r.Row(3), Padded("PROMPT=$P$G"));
  EXPECT_EQ(r.Row(4), Padded("API_KEY=********"));
  EXPECT_EQ(r.Row(25), std::string(80, ' '));  // cleared with the rest
  EXPECT_EQ(r.Attr(25, 1), 0x1E);
  ExpectWindow(r);
}

TEST(EnvironmentScreen, ThirtyEntriesOn25RowsScrollTheFirstOnesAway) {
  const HeadlessResult r = Environment(Numbered(30));
  // Only the last screenful stays: entry 30 on row 24, the cursor's row 25
  // empty below it.
  EXPECT_EQ(r.Row(1), Padded("VAR07=value 7"));
  EXPECT_EQ(r.Row(18), Padded("VAR24=value 24"));
  EXPECT_EQ(r.Row(24), Padded("VAR30=value 30"));
  EXPECT_EQ(r.Row(25), std::string(80, ' '));
  ExpectWindow(r);  // still on rows 19-21, over the listing
  EXPECT_EQ(r.Text(20, 1, 5), "VAR26");
}

TEST(EnvironmentScreen, ThirtyEntriesOn50RowsAllStayAndTheLowRowsOutliveTheScreen) {
  const HeadlessResult shown = Environment(Numbered(30), Script(), 50);
  EXPECT_EQ(shown.Row(1), Padded("VAR01=value 1"));
  EXPECT_EQ(shown.Row(30), Padded("VAR30=value 30"));
  ExpectWindow(shown);

  const HeadlessResult after = Environment(Numbered(30), Script().Key(' '), 50);
  ASSERT_EQ(after.end.kind, RunEnd::Kind::kExit) << after.end.message;
  for (int row = 2; row <= 24; ++row) EXPECT_EQ(after.Row(row), std::string(80, ' ')) << row;
  EXPECT_NE(after.Row(25), std::string(80, ' '));  // the banner, drawn again
  EXPECT_EQ(after.Row(26), Padded("VAR26=value 26"));
  EXPECT_EQ(after.Row(30), Padded("VAR30=value 30"));
}

TEST(EnvironmentScreen, AnEmptyEnvironmentShowsOneEmptyLineAndTheWindow) {
  const HeadlessResult r = Environment({});
  EXPECT_EQ(r.Row(1), std::string(80, ' '));
  ExpectWindow(r);
}

TEST(EnvironmentScreen, MoreThan255EntriesAreListedWhole) {
  const HeadlessResult r = Environment(Numbered(300), Script(), 50);
  EXPECT_EQ(r.Row(49), Padded("VAR300=value 300"));
}

}  // namespace
}  // namespace cv3
