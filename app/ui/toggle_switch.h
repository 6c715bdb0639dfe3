#pragma once

#include <QAbstractButton>

namespace quillnest {

// An on/off switch drawn as a pill with a sliding knob; checked means on.
class ToggleSwitch : public QAbstractButton {
    Q_OBJECT
public:
    explicit ToggleSwitch(QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace quillnest
