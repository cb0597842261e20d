// The records the ad-mediation SDK hands to its event handlers, each with a text form for logs.
#pragma once

#include <string>

namespace engine::sdk {

// Which ad, from which network, was served.
struct AdInfo {
  std::string adUnit;        // "rewardedvideo", "interstitial", "banner"
  std::string adNetwork;
  std::string instanceName;
  std::string placement;
  std::string ToString() const;
};

// An error the SDK reports (a failed load or show).
struct AdError {
  int code = 0;
  std::string description;
  std::string ToString() const;
};

// Where a rewarded video was shown and what it rewards.
struct Placement {
  std::string name;
  std::string rewardName;
  int rewardAmount = 0;
  std::string ToString() const;
};

// One impression: the ad shown, what it earned, where.
struct ImpressionData {
  std::string auctionId;
  std::string adUnit;
  std::string adNetwork;
  std::string instanceName;
  std::string placement;
  std::string country;
  double revenue = 0.0;
  std::string precision;
  std::string ToString() const;
  // Every field as a JSON object, for the log.
  std::string allData() const;
};

}  // namespace engine::sdk
