#pragma once

namespace quillnest {

// Whether the desktop starts the application when the user logs in.
class Autostart {
public:
    virtual ~Autostart() = default;

    virtual bool isEnabled() const = 0;
    // Returns false when the change could not be made.
    virtual bool setEnabled(bool enabled) = 0;
};

} // namespace quillnest
