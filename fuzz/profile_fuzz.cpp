// The machine profile reader on any text: a profile it takes applies to the
// facts and reads back the same from its own key=value lines; a profile it
// refuses is named in one line of printable text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz/check.h"
#include "platform/pc/bios.h"

namespace {}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string error;
  const std::optional<cv3::MachineProfile> profile =
      cv3::ParseMachineProfile(text, "fuzz.cfg", &error);
  if (!profile) {
    FUZZ_CHECK(!error.empty());
    for (const char c : error) {
      const auto b = static_cast<std::uint8_t>(c);
      FUZZ_CHECK(b >= 32 && b != 127);
    }
    return 0;
  }
  cv3::BiosFacts facts;
  cv3::ApplyMachineProfile(*profile, facts);
  // The services answer from any facts a profile can give.
  cv3::EquipmentList(facts);
  cv3::MemorySize(facts);
  cv3::ExtendedMemorySize(facts);
  cv3::EgaInformationService(facts);
  cv3::DisplayCombination(facts);
  for (std::uint16_t offset = 0xFFF5; offset <= 0xFFFE; ++offset) cv3::RomByte(facts, offset);
  cv3::EmsPageCount(facts);
  std::uint16_t count = 0, first = 0;
  cv3::CdRomCheck(facts, count, first);
  cv3::DosVersion(facts);

  std::string again;
  for (const auto& [key, value] : profile->settings) again += key + "=" + value + "\n";
  const std::optional<cv3::MachineProfile> back = cv3::ParseMachineProfile(again, "again", nullptr);
  FUZZ_CHECK(back.has_value() && back->settings == profile->settings);
  return 0;
}
