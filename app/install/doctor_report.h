#pragma once

#include "install/doctor_issue.h"

#include <map>
#include <string>
#include <vector>

namespace quillnest {

// What one doctor run found, in the order found, and the subset it repaired,
// in the same order. An issue that stayed unfixed is in issues but not in fixed.
struct DoctorReport {
    std::vector<DoctorIssue> issues;
    std::vector<DoctorIssue> fixed;
    // Why a repair failed, where the user can act on it: a German sentence
    // naming the file (for example an agent settings file that is not JSON).
    std::map<DoctorIssue::Case, std::string> reasons;

    friend bool operator==(const DoctorReport&, const DoctorReport&) = default;
};

} // namespace quillnest
