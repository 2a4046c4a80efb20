// The FAT reader and label writer on any bytes taken as a volume: no crash,
// no hang, nothing read or written outside the volume.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/fat.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace cv3;
  MemoryIo io(std::vector<std::uint8_t>(data, data + size));
  FatVolume v;
  if (ReadFatVolume(io, v) != DiskError::kNone) return 0;
  std::uint64_t free_clusters = 0;
  if (CountFreeClusters(io, v, free_clusters) == DiskError::kNone &&
      free_clusters > v.cluster_count)
    std::abort();
  std::optional<std::string> label;
  ReadFatLabel(io, v, label);
  if (label && label->size() != 11) std::abort();
  const std::size_t before = io.bytes.size();
  // What is written reads back; a removal then runs on what was written.
  if (WriteFatLabel(io, v, "FUZZ LABEL", DateTime{}) == kLabelDone) {
    if (ReadFatLabel(io, v, label) != DiskError::kNone || label != "FUZZ LABEL ") std::abort();
    WriteFatLabel(io, v, "", DateTime{});
  }
  if (io.bytes.size() != before) std::abort();
  return 0;
}
