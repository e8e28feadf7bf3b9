// The hits of an earlier run, read from its JSON Lines or SARIF output, that a run is compared
// with by their fingerprints: the scan's --baseline and the assessment page read it alike.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/shell/result.h"

namespace datehunt {

// The fingerprint key of a SARIF result's partialFingerprints.
inline constexpr std::string_view kSarifFingerprintKey = "datehunt/v1";

class Baseline {
 public:
  // One hit of the earlier run, as its output names it.
  struct Hit {
    std::string fingerprint;
    std::string entry;  // empty when the output does not say
    // JSON Lines: the file as that run named it. SARIF: its artifact URI, relative to
    // %SRCROOT% when URI_RELATIVE.
    std::string path;
    bool from_sarif = false;
    bool uri_relative = false;
    uint64_t line = 0;  // 0 when the output does not say
    // A hit only under the REPLACING of a COPY: PATH and LINE are the COPY statement's.
    bool replaced = false;
  };

  // Adds the hits of the output at PATH. An error when it cannot be read, or when it is not the
  // JSON Lines of a run that ended (its summary record last) nor a SARIF log of this tool:
  // "not a baseline: PATH ..." with the reason.
  Status Load(const std::string& path);
  // The same for the bytes TEXT of an output, which NAME names in an error.
  Status LoadText(std::string_view text, const std::string& name);
  static Baseline FromFingerprints(const std::vector<std::string>& fingerprints);

  // The index of FINGERPRINT, or -1 when the baseline does not hold it.
  int64_t Find(std::string_view fingerprint) const;
  // Each fingerprint once, in the order first read: hit(Find(f)).fingerprint is f.
  size_t size() const { return hits_.size(); }
  const Hit& hit(size_t i) const { return hits_[i]; }

  // The path of a SARIF artifact URI: percent escapes decoded, a file: scheme left out.
  static std::string PathOfUri(std::string_view uri);

 private:
  void Add(Hit hit);

  std::vector<Hit> hits_;
  std::unordered_map<std::string, uint32_t> index_;
};

}  // namespace datehunt
