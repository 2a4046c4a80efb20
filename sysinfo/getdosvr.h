// The DOS version text of the System screen and the Enviornment screen.
#pragma once

#include <string>
#include <string_view>

#include "toolkit/machine.h"

namespace cv3 {

// Major, a point and minor, each without blanks or leading zeros: 3.30, 5.0.
std::string DosVersionText(Machine& m);
// The n-th entry (from 1) of the environment, empty when there are fewer.
std::string EnvironmentEntry(Machine& m, int n);
// Whether a variable of this name holds a secret. Its upper-cased name holds
// PASS, PWD, SECRET, TOKEN, CREDENTIAL, PRIVATE, APIKEY, API_KEY, COOKIE,
// SESSION, BEARER, JWT, DSN, WEBHOOK, CONNECTION_STRING, or AUTH in a name
// that does not end in _SOCK; or KEY, KEYS or PAT is a word part of it, split
// at "_", "-", "." and digits. The shell's PWD and OLDPWD are folders.
bool IsSecretName(std::string_view name);
// A value with the secrets inside it masked: the password of a URL
// (scheme://user:********@host) and the values of the Password, Pwd,
// AccountKey and SharedAccessSignature fields of a connection string.
std::string ShownValue(std::string_view value);
// The entry as the screen shows it: a secret's value as eight asterisks,
// any other value with the secrets inside it masked.
std::string ShownEntry(std::string_view entry);

void EnvironmentScreen(Machine& m);

}  // namespace cv3
