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
// Whether a variable of this name holds a secret: TOKEN, SECRET, PASSWORD,
// PASSWD, PASSPHRASE, CREDENTIAL, AUTH or KEY (or one of these with a
// plural S) is one of its word parts, split at "_", "-", "." and digits.
bool IsSecretName(std::string_view name);
// The entry as the screen shows it: a secret's value as eight asterisks.
std::string ShownEntry(std::string_view entry);

void EnvironmentScreen(Machine& m);

}  // namespace cv3
