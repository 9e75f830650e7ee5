#pragma once

#include <QLabel>

namespace tessaron {

// A one-line label whose text never widens its window: a text wider than the label is cut with
// an ellipsis where it is shown, and text() keeps it whole.
class ElidingLabel : public QLabel
{
    Q_OBJECT

public:
    using QLabel::QLabel;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int lineHeight() const;
};

} // namespace tessaron
