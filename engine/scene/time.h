// Time: the frame clock of the live runtime. Frame time is scaled by timeScale; inside a fixed step
// deltaTime() reads the fixed step (usually 0.02 s). A non-finite or negative frame time counts as 0, and
// a stall is cut to maximumDeltaTime() (what the fixed steps cover in one frame, 0.5 s by default), so
// Update and physics see the same span; unscaled time is not cut.
#pragma once

namespace pulpline {

struct TimeState {
    float deltaTime = 0.0f;          // scaled frame time, seconds
    float unscaledDeltaTime = 0.0f;  // seconds
    float fixedDeltaTime = 0.02f;    // seconds
    float timeScale = 1.0f;
    float time = 0.0f;  // scaled seconds since start
    float unscaledTime = 0.0f;
    float fixedTime = 0.0f;  // scaled seconds of fixed steps taken
    int frameCount = 0;
    bool inFixedStep = false;
    // How far the frame clock stands past the last fixed step, as a share of a step (0..1): what is
    // drawn of fixed-step motion is blended by it between the last two steps.
    float fixedStepBlend = 1.0f;
};

class Time {
  public:
    static float deltaTime();
    static float unscaledDeltaTime();
    static float fixedDeltaTime();
    static void SetFixedDeltaTime(float seconds);
    // Longest scaled frame time, seconds: maxFixedStepsPerFrame x fixedDeltaTime.
    static float maximumDeltaTime();
    static float timeScale();
    static void SetTimeScale(float scale);
    static float time();
    // Scaled seconds since start as the runtime sums them. Keep absolute times in it: the difference of
    // two readings is exact however long the run, where time() loses resolution as the run grows.
    static double timeAsDouble();
    static float unscaledTime();
    static float timeSinceLevelLoad();
    static int frameCount();
    static float fixedStepBlend();
};

}  // namespace pulpline
