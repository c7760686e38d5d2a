// The loading window's drawing area: shows the progress bar's pixels from the core and the
// caption over them.
#pragma once

#include <QWidget>

namespace gobshelf {
class ProgressDisplay;
}

namespace gobshelf::ui {

class ProgressArea : public QWidget {
    Q_OBJECT
public:
    explicit ProgressArea(QWidget* parent = nullptr);
    // The display whose pixels and caption are shown; it must outlive this widget.
    void SetDisplay(const ProgressDisplay* display);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const ProgressDisplay* display_ = nullptr;
};

} // namespace gobshelf::ui
