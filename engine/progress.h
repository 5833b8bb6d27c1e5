#pragma once
// Feedback of long work: how far it got, and whether the user asked it to stop.
namespace engine {

class Progress {
public:
    virtual ~Progress() = default;
    // done of total steps; reported from the thread that runs the work.
    virtual void setProgress(int done, int total) = 0;
    virtual bool cancelled() = 0;
};

}  // namespace engine
