// The save record's decoder: any text either decodes or is refused with a reason, and what
// decodes writes back as text that decodes to the same record.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "game/save/save_data.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string why;
  const auto save = Mallow::SaveData::FromJson(text, &why);
  if (!save) {
    if (why.empty()) __builtin_trap();  // a refusal always says why
    return 0;
  }
  const auto again = Mallow::SaveData::FromJson(save->ToJson(), &why);
  if (!again || !(*again == *save)) __builtin_trap();
  return 0;
}
