// The assessment page as HTML: one self-contained document (inline style sheet, SVG and script,
// no network access) of an assessment, every byte from outside escaped.
#pragma once

#include <string>

#include "engine/page/assessment.h"

namespace datehunt {

// The page of ASSESSMENT.
std::string RenderAssessmentHtml(const Assessment& assessment);

}  // namespace datehunt
