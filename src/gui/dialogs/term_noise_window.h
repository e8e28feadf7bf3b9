// DHNOISE "Search Term Noise": the hits of each search term on the files of the last scan and
// how many of them stand inside a longer word, as the Search Terms window measured them.
#pragma once

#include <QDialog>

#include "engine/scan/term_noise.h"

namespace datehunt {

class TermNoiseWindow final : public QDialog {
  Q_OBJECT

 public:
  // Shows NOISE, measured on FILES files.
  TermNoiseWindow(const NoiseTable& noise, size_t files, QWidget* parent);
};

}  // namespace datehunt
