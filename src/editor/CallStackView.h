// CallStackView: the "Call Stack" page: the frames of the stopped program,
// newest first, with their unit and line. Double-clicking a frame asks to
// show that unit at that line.
//
// UI thread only.
#pragma once

#include "debugger/CallStack.h"

#include <QTreeWidget>

#include <functional>
#include <vector>

class TCallStackView : public QTreeWidget {
    Q_OBJECT
public:
    explicit TCallStackView(QWidget* parent = nullptr);

    void SetFrames(std::vector<TStackFrame> frames);
    const std::vector<TStackFrame>& Frames() const { return frames_; }
    // Double-click on a frame.
    std::function<void(const TStackFrame&)> OnOpenFrame;
    void OpenFrame(int row);

private:
    std::vector<TStackFrame> frames_;
};
