// Text forms of the ad-mediation records.
#include "engine/sdk/ad_records.hpp"

#include <nlohmann/json.hpp>

namespace engine::sdk {

// Each ToString joins selected fields into one readable line without escaping, while allData
// writes a full JSON object for parsing.
std::string AdInfo::ToString() const {
  return "adUnit: " + adUnit + ", adNetwork: " + adNetwork + ", instanceName: " + instanceName +
         ", placement: " + placement;
}

std::string AdError::ToString() const { return "code: " + std::to_string(code) + ", description: " + description; }

std::string Placement::ToString() const {
  return "placement: " + name + ", reward: " + std::to_string(rewardAmount) + " " + rewardName;
}

// std::to_string gives six decimals, so a revenue of 0.0000004 reads 0.000000 here.
std::string ImpressionData::ToString() const {
  return "auctionId: " + auctionId + ", adUnit: " + adUnit + ", adNetwork: " + adNetwork +
         ", revenue: " + std::to_string(revenue);
}

std::string ImpressionData::allData() const {
  // ordered_json keeps insertion order, so the assignments below fix the order of the members in
  // the log.
  nlohmann::ordered_json j;
  j["auctionId"] = auctionId;
  j["adUnit"] = adUnit;
  j["adNetwork"] = adNetwork;
  j["instanceName"] = instanceName;
  j["placement"] = placement;
  j["country"] = country;
  j["revenue"] = revenue;
  j["precision"] = precision;
  return j.dump();
}

}  // namespace engine::sdk
