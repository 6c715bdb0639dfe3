#pragma once

#include <string>
#include <vector>

namespace quillnest {

// One problem of the installation that the doctor looks for. Its identity is
// the case name: two eventsNotRegistered issues are the same issue whatever
// events they list.
class DoctorIssue {
public:
    enum class Case { eventsNotRegistered, hookMissing, hookOutdated, directoriesMissing, configMissing };

    // Events (by agent event name) that have no entry running tandrel-hook.
    static DoctorIssue eventsNotRegistered(std::vector<std::string> events);
    static DoctorIssue hookMissing() { return DoctorIssue(Case::hookMissing); }
    static DoctorIssue hookOutdated() { return DoctorIssue(Case::hookOutdated); }
    static DoctorIssue directoriesMissing() { return DoctorIssue(Case::directoriesMissing); }
    static DoctorIssue configMissing() { return DoctorIssue(Case::configMissing); }

    Case kind() const { return m_case; }
    // The case name as text, for example "hookMissing".
    std::string id() const;
    // Empty except for eventsNotRegistered.
    const std::vector<std::string>& events() const { return m_events; }

    friend bool operator==(const DoctorIssue&, const DoctorIssue&) = default;

private:
    explicit DoctorIssue(Case kind, std::vector<std::string> events = {})
        : m_case(kind)
        , m_events(std::move(events)) {}

    Case m_case;
    std::vector<std::string> m_events;
};

} // namespace quillnest
