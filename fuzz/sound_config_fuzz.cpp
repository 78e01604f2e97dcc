// SPDX-License-Identifier: MIT
// The BLASTER / GUS parser with texts of any bytes and length, checked against what the card
// table decides: the result code, the device, and the card type and output mode pairs it can
// hand on; upper and lower case give the same settings; GUS is not looked at when BLASTER has a
// value.
#include <cctype>
#include <cstdlib>

#include "fuzz/fuzz_support.hpp"
#include "services/sound_setup.hpp"

namespace {
void Check(bool ok) {
  if (!ok) std::abort();
}

bool Same(const SoundConfig& a, const SoundConfig& b) {
  const SoundSettings &x = a.settings, &y = b.settings;
  return a.result == b.result && x.device == y.device && x.port == y.port && x.irq == y.irq &&
         x.dma == y.dma && x.type == y.type && x.rate == y.rate && x.mode == y.mode;
}

std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// The card types and output modes the table can hand on from BLASTER without an H channel.
bool TableAllows(std::uint16_t type, std::uint16_t mode) {
  switch (type) {
    case 1:
    case 3:
      return mode == 5;
    case 4:
      return mode == 5 || mode == 6;  // from 5, or from 2 and 4
    case 5:
      return mode == 6;  // from 6
    case 2:
    case 6:
      return false;  // always handed on as another type
    default:
      return mode == 4;
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  const int which = in.ConsumeIntegralInRange(0, 3);  // bit 0: BLASTER set, bit 1: GUS set
  const auto rate = in.ConsumeIntegral<std::uint16_t>();
  const std::string blaster = in.ConsumeRandomLengthString(400);
  const std::string gus = in.ConsumeRemainingBytesAsString();
  // The environment cannot hold a NUL: the texts end at the first one.
  const std::string b = blaster.c_str(), g = gus.c_str();
  const char* bp = which & 1 ? b.c_str() : nullptr;
  const char* gp = which & 2 ? g.c_str() : nullptr;
  const SoundConfig config = ParseSoundConfig(bp, gp, rate);
  const SoundSettings& s = config.settings;
  Check(config.result <= 5);
  SoundConfigText(config);

  const bool fromBlaster = bp && *bp;
  if (!fromBlaster && !(gp && *gp)) Check(config.result == 1);
  if (fromBlaster) {
    Check(config.result != 1);
    // GUS is not looked at.
    Check(Same(config, ParseSoundConfig(bp, "220,1,1,7,7", rate)));
    Check(Same(config, ParseSoundConfig(bp, nullptr, rate)));
    // Letters count in either case.
    const std::string upper = Upper(b);
    Check(Same(config, ParseSoundConfig(upper.c_str(), gp, rate)));
    if (config.result == 0) {
      Check(s.device == 3 && s.rate == rate && s.port != 0 && s.irq != 0);
      if (s.mode == 10) {
        Check(s.type == 5 && s.dma != 255);
      } else {
        Check(s.dma != 255 && TableAllows(s.type, s.mode));
      }
    }
  } else if (gp && *gp) {
    Check(config.result == 0);
    Check(s.device == 0 && s.type == 1 && s.mode == 10 && s.rate == rate);
  }
  return 0;
}
