#include "engine/shell/shipped_files.h"

#include "engine/shell/sha256.h"

namespace datehunt {

namespace {

struct ShippedVersion {
  std::string_view name;
  std::string_view sha256;
};

// Every version ever shipped, oldest first. A release that changes one of these files adds the
// checksum of its new version here (`sha256sum data/criteria.txt`); never remove one.
constexpr ShippedVersion kShippedVersions[] = {
    {"criteria.txt", "0edff4be0fb947e208226e51325698004f6656482283551660583736d4000205"},
    {"criteria.txt", "08dad2c3f12b3dbff6b18b010c5dd5fcee5c089ee8ebe9c2614fc5b2a0e0d736"},
    {"criteria.txt", "f753d942b3a9edcfc21e5d3266a9216b0d827315276ca95ee7504f83390205fa"},
    {"criteria.txt", "91cb616ff59fede969ad43a45b29829432f9f70dbbcb46bfbebb280e453c6ec7"},
    {"dhhelp.txt", "9e4db5ea50e3e59bd6d74b52e02e3f0cb273cf99dddad7165e5ae0b794d46f1f"},
    {"dhhelp.txt", "48abcc6660da68ae536fc3cf05456f4c330606e500c5659020bd2ce61c1327fb"},
    {"dhhelp.txt", "5ccdbbebdc9ebd3e58adcd4131ef74dc1cfb456354146a0c3e5abb15238d6947"},
    {"dhhelp.txt", "bb9212875073117ceb6714cf3c2a6d5e62c44e6d0fc1aa24b55e033c6c030ef2"},
    {"datewrds.txt", "4a53cb8401fb0141cdd0bcca161d7d4e7595bb9c163b3346d2043fca0b13c08c"},
    {"dateshrt.txt", "dd847783207761d6d899f0b82e75612d5e99a99bff7aa9e035864c61e6965f4b"},
};

// Whether BYTES are the last version of NAME in the table.
bool IsNewestVersion(std::string_view name, std::string_view bytes) {
  std::string_view newest;
  for (const ShippedVersion& v : kShippedVersions) {
    if (v.name == name) newest = v.sha256;
  }
  return !newest.empty() && Sha256Hex(bytes) == newest;
}

}  // namespace

bool HasShippedVersions(std::string_view name) {
  for (const ShippedVersion& v : kShippedVersions) {
    if (v.name == name) return true;
  }
  return false;
}

bool IsShippedVersion(std::string_view name, std::string_view bytes) {
  std::string digest;
  for (const ShippedVersion& v : kShippedVersions) {
    if (v.name != name) continue;
    if (digest.empty()) digest = Sha256Hex(bytes);
    if (v.sha256 == digest) return true;
  }
  return false;
}

ShippedCopy ClassifyShippedCopy(std::string_view name, const std::string* copy,
                                const std::string* shipped) {
  if (copy == nullptr) return ShippedCopy::kMissing;
  if (shipped != nullptr && *copy == *shipped) return ShippedCopy::kCurrent;
  if (IsShippedVersion(name, *copy)) {
    // Without this release's files at hand the newest known version stands for them.
    return shipped == nullptr && IsNewestVersion(name, *copy) ? ShippedCopy::kCurrent
                                                              : ShippedCopy::kEarlier;
  }
  return ShippedCopy::kChanged;
}

}  // namespace datehunt
